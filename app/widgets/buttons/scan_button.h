#pragma once
#include <QFuture>
#include <QToolButton>
#include <functional>

// The icon button that opens the camera page for one code and hands over the code it read.
class ScanButton : public QToolButton {
  Q_OBJECT
public:
  explicit ScanButton(QWidget* parent = nullptr);

  // How the page is opened: installed by the screens at start (the kit cannot reach them);
  // gives the code read, or an empty text when the person closed the page.
  static std::function<QFuture<QString>(QWidget* context)> opener;

signals:
  void scanned(const QString& code);

protected:
  void changeEvent(QEvent* event) override;

private:
  void retranslate();
};
