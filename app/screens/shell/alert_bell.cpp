/*
 * Turns the counts kept by StockAlerts into a bell with a badge and a panel of rows. alertItems()
 * reads the service afresh on every call and feeds both, so the bell and an open panel never hand
 * counts to each other: each listens to StockAlerts::changed and works out its own view. A press
 * goes to showAlertsPanel(), which puts the same AlertsPanel into an AlertsPopup on the wide
 * layout or into a bottom sheet on the narrow one. The panel does not close itself; it emits
 * closeRequested and whoever holds it does the closing. The panel open now is kept in one shared
 * QPointer.
 */
#include "screens/shell/alert_bell.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/futures.h"
#include "core/lang.h"
#include "screens/shell/alerts_center.h"
#include "screens/shell/header_chip.h"
#include "screens/shell/shell_nav.h"
#include "services/notify.h"
#include "services/session.h"
#include "services/stock_alerts.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/stock_kit.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
// Turns each byte into one character, so it suits plain ASCII literals; other text in a UTF-8
// source would come out garbled.
QString S(const char* s) { return QString::fromLatin1(s); }
const QColor kUrgent(0xC6, 0x28, 0x28);
const QColor kAmber(0x8A, 0x5A, 0x00);

// The QPointer goes null by itself when the panel is destroyed, so nothing has to clear it on
// closing. A panel built while another still exists takes its place here.
QPointer<AlertsPanel>& currentPanel() {
  static QPointer<AlertsPanel> p;
  return p;
}

// Fills both placeholders: "{n} batches expire within {d} days" with 3 and 30 becomes "3 batches
// expire within 30 days". A pattern without a placeholder comes back unchanged.
QString fill(const QString& pattern, qint64 n, qint64 days) {
  QString t = pattern;
  return t.replace(S("{n}"), QString::number(n)).replace(S("{d}"), QString::number(days));
}
}  // namespace

// Translates the pattern and passes the numbers apart from it, so the text looked up stays the
// same for every count. The already filled title would be a different text for 3 than for 4.
QString AlertItem::shownTitle() const { return ::tr(titlePattern, {{S("n"), n}, {S("d"), days}}); }

QList<AlertItem> alertItems() {
  const StockAlerts& a = StockAlerts::instance();
  const qint64 days = a.days();
  QList<AlertItem> out;
  const auto add = [&out, days](const QString& kind, const QString& icon, Tone tone, qint64 n, const QString& one,
                          const QString& many, const QString& subtitle) {
    // Without a row for an empty count, the length of the list is the number of active alert
    // kinds, which AlertBell::refresh() uses as its badge.
    if (n <= 0) return;
    // Exactly 1 takes the singular pattern, 2 and more the plural. The singular has its 1 written
    // out but may still hold {d}, so it goes through fill() as well.
    const QString pattern = n == 1 ? one : many;
    out << AlertItem{kind, icon, tone, fill(pattern, n, days), pattern, n, days, subtitle};
  };
  add(S("out"), S("cart_off"), Tone::bad, a.outOfStock(), S("1 medicine out of stock"), S("{n} medicines out of stock"),
      S("Buy stock before customers ask for them"));
  add(S("low"), S("arrow_down_right"), Tone::warn, a.low(), S("1 medicine running low"), S("{n} medicines running low"),
      S("At or below their reorder level"));
  // This row and the next share the kind "expiry", so both lead to the same page. The kind is
  // therefore no unique key for a row.
  add(S("expiry"), S("warning"), Tone::bad, a.expired(), S("1 expired batch: remove it from stock"),
      S("{n} expired batches: remove them from stock"), S("Remove them from the shelf"));
  add(S("expiry"), S("calendar_off"), Tone::warn, a.expiring(), S("1 batch expires within {d} days"),
      S("{n} batches expire within {d} days"), S("Sell these first or return them"));
  return out;
}

// --- AlertBell ------------------------------------------------------------------------------

// The icon button's icon with its badge painted over the top right corner.
class BellButton : public QToolButton {
public:
  // Plain fields that trigger no repaint: whoever sets them must call update() afterwards, as
  // AlertBell::refresh() does.
  int count = 0;
  QColor badge;

protected:
  // The base class paints first, so that the badge lies over the icon. A count of 0 leaves the
  // plain button.
  void paintEvent(QPaintEvent* e) override {
    QToolButton::paintEvent(e);
    if (count <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QString text = CountBadge::textFor(count);
    QFont f = font();
    f.setPixelSize(10);
    f.setWeight(QFont::Bold);
    p.setFont(f);
    // The width never falls below the height of 16, so a short text gets a circle: 6 pixels of
    // text give 14, raised to 16. A text of 12 pixels gives 20, a pill, since the corner radius of
    // 8 is half the height.
    const int w = std::max(16, QFontMetrics(f).horizontalAdvance(text) + 8);
    const QRectF r(width() - w - 2, 3, w, 16);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(badge);
    p.drawRoundedRect(r, 8, 8);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, text);
  }
};

// Makes either _button or _chip and leaves the other null; refresh() and changeEvent() tell the
// two forms apart by that.
AlertBell::AlertBell(bool iconOnly, QWidget* parent) : QWidget(parent), _iconOnly(iconOnly) {
  setObjectName(S("alertBell"));
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  if (iconOnly) {
    auto* b = new BellButton();
    b->setObjectName(S("alertBellButton"));
    b->setAutoRaise(true);
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(44, 44);
    b->setCursor(Qt::PointingHandCursor);
    connect(b, &QToolButton::clicked, this, &AlertBell::press);
    _button = b;
    lay->addWidget(b);
  } else {
    _chip = new HeaderChip(S("Alerts"), S("bell"), Tone::ok, [this] { press(); });
    _chip->setObjectName(S("alertBellChip"));
    lay->addWidget(_chip);
  }
  connect(&StockAlerts::instance(), &StockAlerts::changed, this, &AlertBell::refresh);
  connect(&Session::instance(), &Session::changed, this, &AlertBell::refresh);
  // The signals report later changes only, so the first state is read here, once the button or
  // chip exists.
  refresh();
}

// Relies on refresh() setting _count and _urgent together. Low stock alone gives warn, low stock
// plus one expired batch gives bad, and no rows give ok.
Tone AlertBell::tone() const {
  if (_count == 0) return Tone::ok;
  return _urgent ? Tone::bad : Tone::warn;
}

QString AlertBell::iconName() const { return _count == 0 ? S("bell") : S("bell_ring"); }

void AlertBell::refresh() {
  const StockAlerts& a = StockAlerts::instance();
  // Counts rows, not medicines: 12 medicines out of stock and 3 running low show as 2.
  _count = int(alertItems().size());
  // Must agree with the rows that alertItems() marks Tone::bad; another bad row there needs its
  // count added here, or the bell stays amber for it.
  _urgent = a.outOfStock() > 0 || a.expired() > 0;
  if (_chip) {
    _chip->set(S("Alerts"), iconName(), tone(), _count);
    return;
  }
  // The cast holds because the constructor puts nothing but a BellButton into _button, and the
  // chip form has returned above.
  auto* b = static_cast<BellButton*>(_button);
  const QColor ink = _count == 0 ? AppTheme::color(AppTheme::ink) : (_urgent ? kUrgent : kAmber);
  b->count = _count;
  b->badge = _urgent ? kUrgent : kAmber;
  b->setIcon(AppIcons::icon(iconName(), ink, AppTheme::color(AppTheme::hint), 24));
  b->setToolTip(tr("Alerts"));
  b->setAccessibleName(tr("Alerts"));
  b->update();
}

void AlertBell::press() { showAlertsPanel(this); }

void AlertBell::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange && _button) {
    _button->setToolTip(tr("Alerts"));
    _button->setAccessibleName(tr("Alerts"));
  }
  QWidget::changeEvent(e);
}

// --- NotifyRow ------------------------------------------------------------------------------

NotifyRow::NotifyRow(QWidget* parent) : QWidget(parent) {
  setObjectName(S("notifyRow"));
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 4, 0, 4);
  lay->setSpacing(8);
  _text = new QLabel();
  _text->setObjectName(S("notifyText"));
  _text->setTextFormat(Qt::PlainText);
  _text->setWordWrap(true);
  _text->setProperty("look", S("muted"));
  lay->addWidget(_text, 1);
  _turnOn = new QPushButton();
  _turnOn->setObjectName(S("notifyTurnOn"));
  _turnOn->setProperty("kind", S("chip"));
  connect(_turnOn, &QPushButton::clicked, this, &NotifyRow::turnOn);
  lay->addWidget(_turnOn);
  // Both parts stay hidden until the service answers, so the question does not flash up where
  // notifications are already on. The minimum height below keeps the row's room meanwhile.
  _text->hide();
  _turnOn->hide();
  setMinimumHeight(36);
  retranslate();
  // Passing the row as context runs the answer in the row's thread and drops it if the row is gone
  // by then.
  Notify::enabled().then(this, [this](bool on) { show(on); });
}

// This name hides QWidget::show() for the class, so a plain show() without an argument does not
// compile on a NotifyRow. _enabled has to be set before retranslate(), which picks the sentence by
// it.
void NotifyRow::show(bool enabled) {
  _enabled = enabled;
  _text->show();
  _turnOn->setVisible(!enabled);
  retranslate();
}

// Asks the service again instead of using _enabled, so a permission given since the panel opened
// is noticed. If notifications are on, the button goes and a first notification confirms it; if
// not, the question stays and a toast says where to allow them.
void NotifyRow::turnOn() {
  Notify::enabled().then(this, [this](bool on) {
    // The panel may have closed while the service answered.
    if (!isVisible()) return;
    show(on);
    if (on) {
      Notify::show(9, S("Notifications are on"),
                   S("You will be told when stock runs low or batches near expiry."));
    } else {
      showToast(this, tr("Notifications are off for Calvora. Allow them in the phone settings."), true);
    }
  });
}

void NotifyRow::retranslate() {
  _turnOn->setText(tr("Turn on"));
  // Tests whether an answer has come, not what it is; the answer itself is *_enabled. Before that
  // the label keeps its empty text.
  if (_enabled)
    _text->setText(*_enabled ? tr("Notifications are on for this device.") : tr("Get notifications for these alerts?"));
}

void NotifyRow::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

// --- AlertsPanel ----------------------------------------------------------------------------

AlertsPanel::AlertsPanel(QWidget* context, QWidget* parent) : QWidget(parent), _context(context) {
  setObjectName(S("alertsPanel"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  auto* head = new QHBoxLayout();
  _title = new QLabel();
  _title->setObjectName(S("alertsTitle"));
  _title->setTextFormat(Qt::PlainText);
  _title->setProperty("look", S("titleMedium"));
  head->addWidget(_title, 1);
  _close = new QPushButton();
  _close->setObjectName(S("alertsClose"));
  _close->setProperty("kind", S("icon"));
  _close->setIcon(AppIcons::icon(S("close"), AppTheme::color(AppTheme::ink), AppTheme::color(AppTheme::hint), 20));
  _close->setFixedSize(36, 36);
  // The panel does not know whether it sits in a dialog or a sheet, so it only asks to be closed.
  connect(_close, &QPushButton::clicked, this, &AlertsPanel::closeRequested);
  head->addWidget(_close);
  col->addLayout(head);

  auto* scroll = new QScrollArea();
  scroll->setObjectName(S("alertsScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget();
  body->setObjectName(S("alertsBody"));
  auto* bodyCol = new QVBoxLayout(body);
  bodyCol->setContentsMargins(0, 0, 0, 0);
  bodyCol->setSpacing(8);
  // A layout of its own for the cards: rebuild() can replace them while the all-good line, the
  // divider and the notification row keep their places below.
  _list = new QVBoxLayout();
  _list->setSpacing(8);
  bodyCol->addLayout(_list);
  _allGood = new QLabel();
  _allGood->setObjectName(S("alertsAllGood"));
  _allGood->setTextFormat(Qt::PlainText);
  _allGood->setAlignment(Qt::AlignCenter);
  _allGood->setWordWrap(true);
  _allGood->setProperty("look", S("muted"));
  _allGood->setContentsMargins(0, 12, 0, 12);
  bodyCol->addWidget(_allGood);
  auto* divider = new QFrame();
  divider->setProperty("look", S("divider"));
  divider->setFixedHeight(1);
  bodyCol->addWidget(divider);
  // Made once here and not in rebuild(), so a change of the counts neither asks the service again
  // nor makes the row blink.
  _notify = new NotifyRow();
  bodyCol->addWidget(_notify);
  bodyCol->addStretch(1);
  scroll->setWidget(body);
  // The panel is white; its list shows on it, not on the window's page colour.
  body->setAutoFillBackground(false);
  col->addWidget(scroll, 1);

  connect(&StockAlerts::instance(), &StockAlerts::changed, this, &AlertsPanel::rebuild);
  rebuild();
  currentPanel() = this;
}

// Sets the fixed words and makes all rows anew, so it serves a change of the counts and a change
// of language alike.
void AlertsPanel::rebuild() {
  _title->setText(tr("Alerts"));
  _close->setToolTip(tr("Close"));
  _close->setAccessibleName(tr("Close"));
  _allGood->setText(tr("All good: there are no stock alerts right now."));
  // deleteLater() keeps a card alive until the event loop runs again, in case one of its handlers
  // is still on the stack. The list is cleared at once so that itemRows() does not return cards
  // about to go.
  for (QWidget* w : _rows) w->deleteLater();
  _rows.clear();
  const QList<AlertItem> items = alertItems();
  _allGood->setVisible(items.isEmpty());
  for (const AlertItem& item : items) {
    auto* row = new QWidget();
    row->setObjectName(S("alertItem_") + item.kind);
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(10, 8, 10, 8);
    lay->setSpacing(10);
    auto* tile = new QLabel();
    tile->setFixedSize(36, 36);
    tile->setAlignment(Qt::AlignCenter);
    // Bad rows take the same red as the bell; the other tones take the theme's ink.
    const QColor ink = item.tone == Tone::bad ? kUrgent : AppTheme::toneInk(item.tone);
    tile->setStyleSheet(S("background: %1; border-radius: 8px;").arg(AppTheme::toneBackground(item.tone).name()));
    tile->setPixmap(AppIcons::pixmap(item.icon, ink, 20));
    lay->addWidget(tile, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* title = new QLabel(item.shownTitle());
    title->setObjectName(S("alertItemTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setProperty("look", S("strong"));
    texts->addWidget(title);
    // Wraps as the title does: the panel keeps a scroll bar's room, and a longer Roman Urdu line
    // must read whole.
    auto* sub = new QLabel(::tr(item.subtitle));
    sub->setObjectName(S("alertItemSubtitle"));
    sub->setTextFormat(Qt::PlainText);
    sub->setWordWrap(true);
    sub->setProperty("look", S("muted"));
    texts->addWidget(sub);
    lay->addLayout(texts, 1);
    auto* chevron = new QLabel();
    chevron->setPixmap(AppIcons::pixmap(S("chevron_right"), AppTheme::color(AppTheme::muted), 18));
    lay->addWidget(chevron);
    auto* card = new AppCard(row);
    card->setPadding(QMargins(0, 0, 0, 0));
    card->setObjectName(S("alertItem"));
    card->setProperty("kind", item.kind);
    // The tap comes after the list of items is gone, so the lambda needs its own copy of the kind.
    const QString kind = item.kind;
    card->setOnTap([this, kind] { openItem(kind); });
    _list->addWidget(card);
    _rows << card;
  }
}

// Copies the context before emitting, because closing may destroy this panel and _context with it.
// The page then opens from the widget that opened the panel, unless that widget has gone
// meanwhile.
void AlertsPanel::openItem(const QString& kind) {
  QPointer<QWidget> context = _context;
  emit closeRequested();
  if (!context) return;
  const AlertsCenter::Page page = AlertsCenter::pageFor(kind);
  Pages::open(context, page.id, page.args);
}

void AlertsPanel::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) rebuild();
  QWidget::changeEvent(e);
}

// --- the popup and the panel ----------------------------------------------------------------

AlertsPopup::AlertsPopup(QWidget* context, QWidget* window)
    : QDialog(window, Qt::FramelessWindowHint | Qt::Dialog), _window(window) {
  setObjectName(S("alertsPopup"));
  setModal(true);
  // The dialog covers the whole window and this frame is the visible panel, which is how a click
  // beside the panel reaches mousePressEvent().
  _frame = new QFrame(this);
  _frame->setObjectName(S("alertsPopupFrame"));
  _frame->setProperty("look", S("dialog"));
  auto* lay = new QVBoxLayout(_frame);
  lay->setContentsMargins(16, 12, 16, 12);
  _panel = new AlertsPanel(context);
  lay->addWidget(_panel);
  connect(_panel, &AlertsPanel::closeRequested, this, &QDialog::reject);
  // A separate top-level dialog does not move with its window; the filter lets follow() track it.
  if (window) window->installEventFilter(this);
  ToastHost::install(this);
  follow();
}

void AlertsPopup::follow() {
  if (!_window) return;
  // A top-level widget takes its geometry in screen coordinates, hence the mapping of the window's
  // corner.
  setGeometry(QRect(_window->mapToGlobal(QPoint(0, 0)), _window->size()));
  // 380 wide where there is room, else the window less 32, but at least 200: a window of 1000
  // gives 380, one of 300 gives 268.
  const int w = std::min(380, std::max(200, width() - 32));
  // The content's height plus 40, capped so that 60 stay free above and 16 below: in a window 700
  // high the cap is 624. The cap itself never drops under 160.
  const int h = std::min(_frame->sizeHint().height() + 40, std::max(160, height() - 60 - 16));
  _frame->setGeometry(width() - 16 - w, 60, w, h);
  // The window below lays itself out for its new size after this; its picture is taken then.
  if (isVisible())
    QTimer::singleShot(0, this, [this] {
      _shade.take(_window);
      update();
    });
}

// The constructor's follow() ran while the dialog was hidden and took no picture, so the first one
// is taken here, ahead of the first paint.
void AlertsPopup::showEvent(QShowEvent* e) {
  _shade.take(_window);
  QDialog::showEvent(e);
}

// Only watches: the event goes on to the window, as the base class decides the result.
bool AlertsPopup::eventFilter(QObject* watched, QEvent* e) {
  if (watched == _window && (e->type() == QEvent::Resize || e->type() == QEvent::Move)) follow();
  return QDialog::eventFilter(watched, e);
}

void AlertsPopup::mousePressEvent(QMouseEvent* e) {
  // The position and the frame's geometry are both in the dialog's coordinates. A click outside
  // ends in reject(), just as the close button does.
  if (!_frame->geometry().contains(e->position().toPoint())) reject();
  else QDialog::mousePressEvent(e);
}

void AlertsPopup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  _shade.paint(p, this);
}

AlertsPanel* openAlertsPanel() { return currentPanel().data(); }

QFuture<void> showAlertsPanel(QWidget* context) {
  // Shared because the closing callback finishes the promise long after this function has returned
  // its future.
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  QWidget* window = context ? context->window() : nullptr;
  if (isWideLayout(context)) {
    auto* popup = new AlertsPopup(context, window);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // Every way of closing, by the button, Escape or a click outside, ends in the deletion set
    // above, so the future completes once for all of them.
    QObject::connect(popup, &QObject::destroyed, [done] { done->finish(); });
    popup->open();
    popup->raise();
    return done->future();
  }
  auto* panel = new AlertsPanel(context);
  panel->setMinimumHeight(220);
  QObject::connect(panel, &AlertsPanel::closeRequested, panel, [panel] { closeSheet(panel); });
  // The sheet's result is ignored; that it closed is all the caller learns.
  showSheet(context, panel).then([done](const std::optional<QVariant>&) { done->finish(); });
  return done->future();
}
