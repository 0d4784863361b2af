/*
 * Gives a receipt its row of Print and Share buttons with a menu for the A4 and copy choices. Each
 * action passes the stored receipt data to Receipt with this widget as the context, and the toast
 * callbacks installed by the constructor use that context to find where a message is shown.
 * Controls are built without words; retranslate fills them in at the end of construction and again
 * on a language change.
 */
#include "screens/selling/receipt_actions.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "selling/receipt.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/text/one_line.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
using S = QString;

// The receipts report through the toasts of the screen that asked.
void installToasts() {
  // The callbacks are shared by all receipts, so each is set only while empty and one that is
  // already there is kept. A context that is not a widget fails the cast and its message is
  // dropped.
  if (!Receipt::toast)
    Receipt::toast = [](QObject* context, const QString& text, bool error) {
      if (auto* w = qobject_cast<QWidget*>(context)) showToast(w, text, error);
    };
  if (Receipt::actionToast) return;
  Receipt::actionToast = [](QObject* context, const QString& text, const QString& label, std::function<void()> action) {
    if (auto* w = qobject_cast<QWidget*>(context)) showToast(w, text, false, label, std::move(action));
  };
}

// A button whose icon and label stay on one line; the label shrinks in a narrow row.
QPushButton* actionButton(const QString& name, const QString& icon, const QColor& ink, QLabel** text) {
  // The button has no text of its own, only two child labels, so its minimum size is set by hand.
  // Mouse events pass through both labels to reach the button, and the stretches on either side
  // keep the pair centred. The label comes back through the text argument for retranslate to fill.
  auto* b = new QPushButton();
  b->setObjectName(name);
  b->setMinimumHeight(48);
  b->setMinimumWidth(60);
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(b);
  row->setContentsMargins(12, 0, 12, 0);
  row->setSpacing(6);
  row->addStretch(1);
  auto* mark = new QLabel();
  mark->setPixmap(AppIcons::pixmap(icon, ink, 18));
  mark->setFixedSize(18, 18);
  mark->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(mark);
  auto* label = new OneLine();
  label->setObjectName(name + S("Text"));
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, ink);
  label->setPalette(pal);
  QFont f = label->font();
  f.setBold(true);
  label->setFont(f);
  row->addWidget(label, 0);
  row->addStretch(1);
  *text = label;
  return b;
}
}  // namespace

ReceiptActions::ReceiptActions(const Row& map, QWidget* parent) : QWidget(parent), _map(map) {
  installToasts();
  setObjectName(S("receiptActions"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  _print = actionButton(S("receiptPrint"), S("printer"), AppTheme::color(AppTheme::white), &_printText);
  AppTheme::setProp(_print, "kind", S("primary"));
  _share = actionButton(S("receiptShare"), S("share"), AppTheme::color(AppTheme::darkGreen), &_shareText);
  connect(_print, &QPushButton::clicked, this, [this] { Receipt::printIt(this, _map); });
  connect(_share, &QPushButton::clicked, this, [this] { Receipt::share(this, _map); });
  row->addWidget(_print, 1);
  row->addSpacing(AppTheme::spaceS);
  row->addWidget(_share, 1);
  row->addSpacing(AppTheme::spaceXs);

  _more = new QPushButton();
  _more->setObjectName(S("receiptMore"));
  AppTheme::setProp(_more, "kind", S("icon"));
  _more->setIcon(AppIcons::icon(S("more_vert"), AppTheme::color(AppTheme::ink), AppTheme::color(AppTheme::hint), 20));
  _more->setIconSize(QSize(20, 20));
  _more->setFixedSize(44, 44);
  _menu = new QMenu(this);
  _menu->setObjectName(S("receiptMenu"));
  // The order here is the order retranslate relies on when it names the actions by index; a new
  // entry needs its place in both.
  for (const char* value : {"a4", "a4share", "copy"}) {
    QAction* a = _menu->addAction(QString());
    a->setObjectName(S("receiptMenu_") + S(value));
    // S is QString in this file, not a literal macro, so it can convert the loop's char pointer at
    // run time.
    a->setData(S(value));
    connect(a, &QAction::triggered, this, [this, v = S(value)] { choose(v); });
  }
  connect(_more, &QPushButton::clicked, this, [this] {
    // Lines up the right edges of menu and button: with a menu 200 wide and the button 44, x is
    // -156, and y is 44, just below the button.
    _menu->popup(_more->mapToGlobal(QPoint(_more->width() - _menu->sizeHint().width(), _more->height())));
  });
  row->addWidget(_more, 0, Qt::AlignVCenter);
  retranslate();
}

void ReceiptActions::choose(const QString& value) {
  // The menu passes true for the A4 forms, while the Print and Share buttons leave that argument
  // out. An unknown value does nothing.
  if (value == QLatin1String("a4")) Receipt::printIt(this, _map, true);
  else if (value == QLatin1String("a4share")) Receipt::share(this, _map, true);
  else if (value == QLatin1String("copy")) Receipt::copy(this, _map);
}

void ReceiptActions::retranslate() {
  _printText->setText(tr("Print"));
  _shareText->setText(tr("Share"));
  // Read back from the labels, so these must follow the setText calls; the buttons have no text
  // that a screen reader could use instead.
  _print->setAccessibleName(_printText->text());
  _share->setAccessibleName(_shareText->text());
  _more->setToolTip(tr("More"));
  const QList<QAction*> actions = _menu->actions();
  actions[0]->setText(tr("Print on A4"));
  actions[1]->setText(tr("Share A4 PDF"));
  actions[2]->setText(tr("Copy as text"));
}

void ReceiptActions::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
