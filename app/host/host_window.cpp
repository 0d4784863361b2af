#include "host/host_window.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QTimer>
#include <QVBoxLayout>

#include "host/win_frame.h"

HostWindow::HostWindow(QWidget* content) : QWidget(nullptr), _content(content) {
  setObjectName(QStringLiteral("hostWindow"));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  if (_content) lay->addWidget(_content);
}

bool HostWindow::open(const QString& title, QPoint at, QSize sz) {
  if (!_content) return false;
  setWindowTitle(title);
  // The product's mark is the icon of this window and of every dialog the program opens.
  const QIcon mark = markIcon();
  QApplication::setWindowIcon(mark);
  setWindowIcon(mark);
  setMinimumSize(minimumWindowSize);
  // Logical pixels: Qt scales them for the DPI of the monitor the window opens on.
  setGeometry(QRect(at, sz));
  // Lay out and polish the content before anything is visible, then show with the next turn
  // of the event loop, when the first frame can be drawn complete.
  ensurePolished();
  _content->ensurePolished();
  layout()->activate();
  QTimer::singleShot(0, this, &HostWindow::reveal);
  return true;
}

QIcon HostWindow::markIcon() { return QIcon(QStringLiteral(":/brand/logo.png")); }

void HostWindow::reveal() {
  if (_revealed) return;
  _revealed = true;
  show();
  WinFrame::applySystemTheme(this);
}

bool HostWindow::event(QEvent* e) {
  // The frame follows the system's light or dark app setting without a restart.
  if (e->type() == QEvent::ThemeChange || e->type() == QEvent::ApplicationPaletteChange)
    WinFrame::applySystemTheme(this);
  return QWidget::event(e);
}
