/*
 * Puts a title bar, the saved sale's receipt and the "New sale" bar on one page. The close button,
 * Esc and the bar's button all lead to finish, which announces the end through closed and then
 * takes the page away in the manner it was opened. Keyboard focus rests on the bar's button, a
 * child of this page, so both Enter and Esc work straight away.
 */
#include "screens/selling/sale_receipt_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "screens/root/navigator.h"
#include "screens/selling/sale_done_bar.h"
#include "screens/selling/sale_receipt_view.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

SaleReceiptScreen::SaleReceiptScreen(const Row& map, const QString& number, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("saleReceiptScreen"));
  setProperty("look", QStringLiteral("surface"));
  setAttribute(Qt::WA_StyledBackground);
  // Lets the page itself take the focus, for instance by a click on an empty part, so that Esc
  // still works then.
  setFocusPolicy(Qt::StrongFocus);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);

  auto* bar = new QFrame();
  bar->setObjectName(QStringLiteral("saleReceiptBar"));
  bar->setProperty("look", QStringLiteral("appBar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(AppTheme::spaceS, AppTheme::spaceXs, AppTheme::spaceL, AppTheme::spaceXs);
  row->setSpacing(AppTheme::spaceXs);
  _close = new QToolButton();
  _close->setObjectName(QStringLiteral("saleReceiptClose"));
  _close->setAutoRaise(true);
  _close->setIcon(AppIcons::icon(QStringLiteral("close"), AppTheme::color(AppTheme::ink), AppTheme::color(AppTheme::hint), 22));
  _close->setIconSize(QSize(22, 22));
  _close->setFixedSize(40, 40);
  connect(_close, &QToolButton::clicked, this, &SaleReceiptScreen::finish);
  row->addWidget(_close);
  _title = new QLabel();
  _title->setObjectName(QStringLiteral("saleReceiptTitle"));
  _title->setTextFormat(Qt::PlainText);
  _title->setProperty("look", QStringLiteral("title"));
  _title->setWordWrap(true);
  row->addWidget(_title, 1);
  page->addWidget(bar);

  // Made inside the page, as the page is made where it shows: a part made apart takes the whole
  // style sheet for itself and is styled again as it moves in.
  _view = new SaleReceiptView(map, number, this);
  // Takes all height the two bars leave over.
  page->addWidget(_view, 1);
  // The callback may hold this, because the bar is a child of the page and can't outlive it.
  _bar = new SaleDoneBar([this] { finish(); }, this);
  page->addWidget(_bar);
  retranslate();
}

// Runs its course once, however many of the ways out are used. The flag is set before the signal,
// so a slot that leads back here finds the work already begun.
void SaleReceiptScreen::finish() {
  if (_finished) return;
  _finished = true;
  emit closed();
  // Pops only while this page is the navigator's current one; otherwise pop would take some other
  // page off.
  if (Navigator* nav = Navigator::of(this); nav && nav->indexOf(this) >= 0 && nav->currentWidget() == this) {
    nav->pop();
    return;
  }
  // A page shown as its own window closes itself. One placed inside another widget does neither,
  // and is left to whoever listens for closed.
  if (isWindow()) close();
}

void SaleReceiptScreen::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    finish();
    // Accepted, so that Esc does not go on to a parent and close something there too.
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

// Asks for the focus only if the bar, which does the same when shown, has not taken it yet.
void SaleReceiptScreen::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The bar's button holds the focus inside the screen, so Esc reaches the screen from it.
  if (!_bar->button()->hasFocus()) _bar->button()->setFocus(Qt::OtherFocusReason);
}

// Also called at the end of the constructor, so the title and tool tip are set in this one place.
void SaleReceiptScreen::retranslate() {
  _title->setText(tr("Sale saved"));
  _close->setToolTip(tr("Close"));
}

void SaleReceiptScreen::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
