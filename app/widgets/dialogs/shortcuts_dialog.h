#pragma once
#include <QDialog>
#include <QFuture>
#include <QList>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;

// The sheet of the program's keyboard shortcuts. It only lists them: the signed-in frame and
// the point-of-sale screen handle the keys. Key texts stay as they are in both languages.
class ShortcutsDialog : public QDialog {
  Q_OBJECT
public:
  struct Row {
    const char* key;
    const char* description;
    // What the key does on a narrow window, where it differs.
    const char* narrow = nullptr;
  };
  static const QList<Row>& everywhere();
  static const QList<Row>& newSale();

  explicit ShortcutsDialog(QWidget* parent);

protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void fit();
  void retranslate();
  void section(QGridLayout* grid, int* row, const char* heading, const QList<Row>& rows);

  QLabel* _title;
  QPushButton* _close;
  QScrollArea* _scroll;
  QWidget* _content;
  struct Text {
    QLabel* label;
    const char* wide;
    const char* narrow;
  };
  QList<Text> _texts;
};

// Opens the sheet over the window of `context`; completes when it is closed.
QFuture<void> showShortcuts(QWidget* context);
