#pragma once
#include <QDialog>
#include <QList>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Starts a support request: a topic, a short subject and the message. On success it says so,
// hands the new request's id to sent() and closes; on failure it stays open with the texts kept.
class NewRequestDialog : public QDialog {
  Q_OBJECT
public:
  explicit NewRequestDialog(QWidget* parent = nullptr);

  static constexpr int subjectMax = 120;
  static constexpr int messageMax = 3000;

  QString topic() const { return _topic; }
  QLineEdit* subjectEdit() const { return _subject; }
  QPlainTextEdit* messageEdit() const { return _message; }
  QLabel* subjectError() const { return _subjectError; }
  QLabel* messageError() const { return _messageError; }
  QPushButton* sendButton() const { return _send; }
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* topicChip(const QString& key) const;
  bool sending() const { return _sending; }

  void send();

signals:
  void sent(qint64 id);

protected:
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  void fitMessage();
  // As tall as the fields and their messages need, within the window's height.
  void fitHeight();
  void retranslate();
  void setSending(bool on);
  QString _topic = QStringLiteral("problem");
  bool _sending = false;
  QString _subjectErrorSrc, _messageErrorSrc;
  QList<QPushButton*> _chips;
  QLabel* _title;
  QLabel* _subjectLabel;
  QLineEdit* _subject;
  QLabel* _subjectError;
  QLabel* _messageLabel;
  QPlainTextEdit* _message;
  QLabel* _messageError;
  QPushButton* _cancel;
  QPushButton* _send;
};
