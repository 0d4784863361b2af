#pragma once
#include <QIcon>
#include <QPoint>
#include <QSize>
#include <QWidget>

// The program's top-level window: opens at its place and size in logical pixels (Qt follows
// the monitor's DPI), keeps a minimum size, hosts the root application as its one child and
// becomes visible only once that child has been laid out and painted once.
class HostWindow : public QWidget {
  Q_OBJECT
public:
  static constexpr QPoint defaultOrigin{60, 40};
  static constexpr QSize defaultSize{1366, 820};
  static constexpr QSize minimumWindowSize{420, 600};

  explicit HostWindow(QWidget* content = nullptr);

  // Creates the window hidden and reveals it after the first frame; false when there is no content.
  bool open(const QString& title, QPoint origin, QSize size);
  QWidget* content() const { return _content; }
  // The product's mark as the window's icon.
  static QIcon markIcon();

protected:
  bool event(QEvent* e) override;

private:
  void reveal();
  QWidget* _content;
  bool _revealed = false;
};
