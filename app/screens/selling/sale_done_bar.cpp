/*
 * Makes a bar with one button whose icon and words are separate labels laid over it. A click, or
 * Enter caught by the event filter, ends in the button's clicked signal and from there in the
 * given action. The button's look and height depend on the width of the layout, so sizeButton runs
 * at construction, at each show and whenever the WideWatch reports.
 */
#include "screens/selling/sale_done_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "widgets/layout/layout_kit.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/text/one_line.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

// The action may be empty; the button then does nothing when pressed.
SaleDoneBar::SaleDoneBar(std::function<void()> action, QWidget* parent)
    : QFrame(parent), _action(std::move(action)) {
  setObjectName(QStringLiteral("saleDoneBar"));
  setProperty("look", QStringLiteral("bottomBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(AppTheme::spaceL, AppTheme::spaceS, AppTheme::spaceL, AppTheme::spaceS);
  _button = new QPushButton();
  _button->setObjectName(QStringLiteral("newSale"));
  AppTheme::setProp(_button, "kind", QStringLiteral("primary"));
  _button->setMaximumWidth(520);
  _button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  _button->installEventFilter(this);
  // A layout inside the button carries the icon and text, centred by a stretch on either side. The
  // button has no text of its own, which is why retranslate gives it an accessible name.
  auto* inner = new QHBoxLayout(_button);
  inner->setContentsMargins(12, 0, 12, 0);
  inner->setSpacing(8);
  inner->addStretch(1);
  auto* mark = new QLabel();
  mark->setPixmap(AppIcons::pixmap(QStringLiteral("cart"), AppTheme::color(AppTheme::white), 20));
  mark->setFixedSize(20, 20);
  // The labels lie on top of the button, so they let the mouse through; otherwise they would take
  // the clicks meant for it.
  mark->setAttribute(Qt::WA_TransparentForMouseEvents);
  inner->addWidget(mark);
  _text = new OneLine();
  _text->setObjectName(QStringLiteral("newSaleText"));
  _text->setAttribute(Qt::WA_TransparentForMouseEvents);
  QPalette pal = _text->palette();
  pal.setColor(QPalette::WindowText, AppTheme::color(AppTheme::white));
  _text->setPalette(pal);
  QFont f = _text->font();
  f.setBold(true);
  _text->setFont(f);
  inner->addWidget(_text);
  inner->addStretch(1);
  // As wide as the bar up to 520: stretches at the sides take what is left over.
  row->addStretch(1);
  // With 408 to share, the weights 1, 100 and 1 give the button about 400. With 1020 it stops at
  // its maximum of 520 and the sides get about 250 each.
  row->addWidget(_button, 100, Qt::AlignVCenter);
  row->addStretch(1);
  connect(_button, &QPushButton::clicked, this, [this] {
    if (_action) _action();
  });
  // The reported flag is not used, as sizeButton asks isWideLayout itself.
  _watch = new WideWatch(this, [this](bool) { sizeButton(); });
  sizeButton();
  retranslate();
}

void SaleDoneBar::sizeButton() {
  // The desktop look (smaller corners) goes with the 40-high wide button; the height is set
  // after the sheet's own minimum, so it holds.
  AppTheme::setProp(_button, "web", isWideLayout(this));
  // Applies the style sheet now, with the "web" value just set, instead of at some later moment
  // when it could undo the height below.
  _button->ensurePolished();
  _button->setFixedHeight(btnSize(this, 0, 50).height());
}

void SaleDoneBar::showEvent(QShowEvent* e) {
  QFrame::showEvent(e);
  // Measured again, since the bar may have been built before it had its place in a window.
  sizeButton();
  _button->setFocus(Qt::OtherFocusReason);
}

// Enter on the focused button presses it as Space does (a button outside a dialog ignores it).
bool SaleDoneBar::eventFilter(QObject* watched, QEvent* e) {
  if (watched == _button && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      _button->click();
      // Stops the key here, so it is not also handled by the button or passed up to its parents.
      return true;
    }
  }
  return QFrame::eventFilter(watched, e);
}

void SaleDoneBar::retranslate() {
  _text->setText(tr("New sale"));
  // Must follow setText, as it reads the label's new words.
  _button->setAccessibleName(_text->text());
}

void SaleDoneBar::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QFrame::changeEvent(e);
}
