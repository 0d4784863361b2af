#pragma once
#include <QWidget>

#include "core/values.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// One support request with its messages, and a reply box while the request is not closed.
// Reloads replace the shown thread only when they succeed; an older load's answer is dropped.
class ThreadScreen : public QWidget {
  Q_OBJECT
public:
  explicit ThreadScreen(qint64 id, QWidget* parent = nullptr);

  static constexpr int replyMax = 3000;

  qint64 requestId() const { return _id; }
  bool hasThread() const { return _hasThread; }
  Row thread() const { return _thread; }
  QString errorText() const { return _error; }
  QString title() const;
  // Null while the request is closed or not loaded.
  QPlainTextEdit* replyEdit() const { return _reply; }
  QPushButton* sendButton() const { return _send; }
  bool sending() const { return _sending; }

  void load();
  void send();

signals:
  void loaded();

protected:
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void redraw();
  QWidget* bubble(const Row& message) const;
  void setSending(bool on);
  void fitReply();

  qint64 _id;
  Row _thread;
  bool _hasThread = false;
  QString _error;
  bool _sending = false;
  int _generation = 0;
  QLabel* _title;
  QWidget* _body;
  QVBoxLayout* _bodyLayout;
  QPlainTextEdit* _reply = nullptr;
  QPushButton* _send = nullptr;
};
