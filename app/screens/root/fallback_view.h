#pragma once
#include <QWidget>

class QLabel;

// Stands in for a part of a screen that could not be built. Made with a page's title it stands in
// for that whole page: the page's heading with its way back, and the text below it.
class FallbackView : public QWidget {
  Q_OBJECT
public:
  explicit FallbackView(QWidget* parent = nullptr);
  explicit FallbackView(const QString& pageTitle, QWidget* parent = nullptr);

  // Says on the program's error output why a part could not be built, as the toolkit's own
  // errors are said: one line, "Widgets error: " and the reason.
  static void report(const QString& why);
  // The text of the error being handled; call it only inside a catch block.
  static QString currentError();

protected:
  void changeEvent(QEvent* e) override;

private:
  QLabel* _text;
};
