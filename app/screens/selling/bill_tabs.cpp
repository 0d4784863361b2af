#include "screens/selling/bill_tabs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/lang.h"
#include "screens/selling/bill_text.h"
#include "selling/bill_book.h"
#include "selling/cart_model.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
constexpr QRgb kLabelOff = AppTheme::ink;
constexpr QRgb kLineOff = AppTheme::muted;
constexpr QRgb kLineOn = AppTheme::lightGreen;
constexpr QRgb kQuoteOff = 0xFF8A5A00;

// Through the label's own style sheet: a palette given to it is undone whenever the program's
// style sheet polishes it again (after it moves into the strip), which left the current tab's
// lines dark on its green.
// Set only when it changes: each setting styles the label again, and a tab is refreshed at every
// change of its bill.
void ink(QLabel* l, QRgb c) {
  const QString sheet = QStringLiteral("color: %1;").arg(QColor::fromRgba(c).name(QColor::HexArgb));
  if (l->styleSheet() != sheet) l->setStyleSheet(sheet);
}
}  // namespace

BillTab::BillTab(CartModel* bill, bool desk, std::function<void()> onSelect, std::function<void()> onClose,
                 QWidget* parent)
    : QWidget(parent), _bill(bill), _desk(desk), _onSelect(std::move(onSelect)) {
  setObjectName(QStringLiteral("billTab"));
  setCursor(Qt::PointingHandCursor);
  setMaximumWidth(200);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setFixedHeight(desk ? 40 : 48);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 2, 4, 2);
  row->setSpacing(6);
  _quoteMark = new QLabel(this);
  _quoteMark->setObjectName(QStringLiteral("quoteMark"));
  _quoteMark->setFixedSize(16, 16);
  row->addWidget(_quoteMark);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(0);
  _label = new ElideLabel(this);
  _label->setObjectName(QStringLiteral("tabLabel"));
  QFont f = _label->font();
  f.setBold(true);
  f.setPixelSize(AppTheme::fontSmall + 1);
  _label->setFont(f);
  _line = new ElideLabel(this);
  _line->setObjectName(QStringLiteral("tabLine"));
  QFont s = _line->font();
  s.setPixelSize(AppTheme::fontCaption);
  _line->setFont(s);
  texts->addWidget(_label);
  texts->addWidget(_line);
  row->addLayout(texts, 1);
  _close = new QToolButton(this);
  _close->setObjectName(QStringLiteral("closeTab"));
  _close->setFixedSize(24, 24);
  _close->setIconSize(QSize(14, 14));
  _close->setFocusPolicy(Qt::NoFocus);
  connect(_close, &QToolButton::clicked, this, [onClose = std::move(onClose)] {
    if (onClose) onClose();
  });
  row->addWidget(_close);
  if (bill) connect(bill, &CartModel::changed, this, &BillTab::refresh);
  refresh();
}

QSize BillTab::sizeHint() const {
  // Measured in the fonts the labels draw with: the style sheet sets them when it polishes.
  ensurePolished();
  _label->ensurePolished();
  _line->ensurePolished();
  // The row's own measure: both lines whole beside the mark and the close button, with the
  // margins and spacing the row really takes.
  const int w = layout()->sizeHint().width() + 4;
  return QSize(std::clamp(w, 112, 200), height());
}

// A tab keeps the width its texts need: the strip scrolls to its tabs rather than cut them short.
// Asked afresh at each layout, so the fonts the window's style gives the labels once the tab is
// shown there count, not those it was measured in when it was made.
QSize BillTab::minimumSizeHint() const { return sizeHint(); }

CartModel* BillTab::bill() const { return _bill; }
QString BillTab::labelText() const { return _label->text(); }
QString BillTab::lineText() const { return _line->text(); }

void BillTab::setCurrent(bool current) {
  if (_current == current) return;
  _current = current;
  refresh();
}

void BillTab::refresh() {
  if (!_bill) return;
  const CartModel& bill = *_bill;
  const QString label = bill.customerName().trimmed().isEmpty()
                            ? ::tr("Bill {n}", {{"n", bill.number()}})
                            : bill.customerName().trimmed();
  _label->setText(label);
  _line->setText(billTabLine(bill, _desk));
  ink(_label, _current ? AppTheme::white : kLabelOff);
  ink(_line, _current ? kLineOn : kLineOff);
  _quoteMark->setVisible(bill.quote());
  _quoteMark->setPixmap(AppIcons::pixmap(QStringLiteral("quote"), QColor::fromRgba(_current ? AppTheme::amber : kQuoteOff), 16));
  const QColor x = QColor::fromRgba(_current ? kLineOn : kLineOff);
  _close->setIcon(AppIcons::icon(QStringLiteral("close"), x, x, 14));
  _close->setToolTip(::tr("Close bill (Ctrl+W)"));
  updateGeometry();
  update();
}

void BillTab::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(_current ? Qt::NoPen : QPen(AppTheme::color(AppTheme::border), 1));
  p.setBrush(AppTheme::color(_current ? AppTheme::primary : AppTheme::white));
  p.drawRoundedRect(r, AppTheme::radiusSmall, AppTheme::radiusSmall);
}

void BillTab::resizeEvent(QResizeEvent* e) {
  // Both lines end in an ellipsis only once the tab is at its widest.
  const bool widest = width() >= maximumWidth();
  _label->setProperty("mayElide", widest);
  _line->setProperty("mayElide", widest);
  QWidget::resizeEvent(e);
}

void BillTab::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onSelect) _onSelect();
  QWidget::mouseReleaseEvent(e);
}

void BillTab::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) refresh();
  QWidget::changeEvent(e);
}

// --- the strip ---------------------------------------------------------------------------------

BillTabs::BillTabs(BillBook* book, std::function<void()> onNew, std::function<void(CartModel*)> onClose, bool desk,
                   QWidget* trailing, QWidget* parent)
    : QWidget(parent), _book(book), _onNew(std::move(onNew)), _onClose(std::move(onClose)), _desk(desk) {
  setObjectName(QStringLiteral("billTabs"));
  setFixedHeight(desk ? 44 : 56);
  _outer = new QHBoxLayout(this);
  _outer->setContentsMargins(desk ? 0 : AppTheme::spaceM, 0, desk ? 0 : AppTheme::spaceM, 0);
  _outer->setSpacing(6);
  _scroll = new QScrollArea(this);
  _scroll->setObjectName(QStringLiteral("billTabsScroll"));
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  _row = new QWidget();
  _rowLayout = new QHBoxLayout(_row);
  _rowLayout->setContentsMargins(0, 0, 0, 0);
  _rowLayout->setSpacing(6);
  _new = new QPushButton(this);
  _new->setObjectName(QStringLiteral("newBill"));
  _new->setAutoDefault(false);
  if (desk) {
    _new->setProperty("kind", QStringLiteral("text"));
    _new->setFixedHeight(36);
    const QColor c = AppTheme::color(AppTheme::primary);
    _new->setIcon(AppIcons::icon(QStringLiteral("plus"), c, AppTheme::color(AppTheme::hint), 16));
  } else {
    _new->setProperty("kind", QStringLiteral("outline"));
    _new->setFixedSize(44, 44);
    const QColor c = AppTheme::color(AppTheme::darkGreen);
    _new->setIcon(AppIcons::icon(QStringLiteral("plus"), c, AppTheme::color(AppTheme::hint), 20));
    _new->setStyleSheet(QStringLiteral("padding: 0;"));
  }
  _new->installEventFilter(this);
  connect(_new, &QPushButton::clicked, this, [this] {
    if (_onNew) _onNew();
  });
  _rowLayout->addStretch(1);
  _scroll->setWidget(_row);
  // The strip itself is no stop of Tab: it draws nothing of its own to show the focus.
  _scroll->setFocusPolicy(Qt::NoFocus);
  // The current bill's tab stays in sight whatever changes the strip's room or its row: a
  // window narrowed or widened, the strip shown again after a page over it, tabs that grew.
  _scroll->viewport()->installEventFilter(this);
  _row->installEventFilter(this);
  // The new-bill button follows the tabs outside their scrolling row, so it stays whole in sight
  // however many bills are open: the row is only as wide as its tabs, up to the room left.
  _outer->addWidget(_scroll, 1);
  _outer->addWidget(_new);
  _outer->addStretch(0);
  if (book) connect(book, &BillBook::changed, this, &BillTabs::rebuild);
  setTrailing(trailing);
  rebuild();
  retranslate();
}

void BillTabs::setTrailing(QWidget* trailing) {
  if (_trailing == trailing) return;
  if (_trailing) {
    _outer->removeWidget(_trailing);
    _trailing->hide();
  }
  _trailing = trailing;
  if (trailing) {
    _outer->addWidget(trailing);
    trailing->show();
  }
}

QList<BillTab*> BillTabs::tabs() const {
  QList<BillTab*> out;
  for (const auto& t : _order)
    if (t) out << t;
  return out;
}

BillTab* BillTabs::tabOf(const CartModel* bill) const {
  return bill ? _tabs.value(bill->id()).data() : nullptr;
}

void BillTabs::rebuild() {
  if (!_book) return;
  const QList<BillPtr> bills = _book->bills();
  const int index = _book->index();
  QHash<QString, QPointer<BillTab>> kept;
  QList<QPointer<BillTab>> order;
  for (const BillPtr& bill : bills) {
    QPointer<BillTab> tab = _tabs.take(bill->id());
    if (!tab || tab->bill() != bill.get()) {
      if (tab) tab->deleteLater();
      CartModel* raw = bill.get();
      tab = new BillTab(
          raw, _desk,
          [this, raw] {
            if (_book) _book->select(_book->indexOf(raw));
          },
          [this, raw] {
            if (_onClose) _onClose(raw);
          },
          _row);
    }
    kept.insert(bill->id(), tab);
    order << tab;
  }
  // Tabs of bills no longer open go; never at once, since a tab's own button may have closed it.
  for (auto& gone : _tabs)
    if (gone) {
      gone->hide();
      gone->deleteLater();
    }
  _tabs = kept;
  _order = order;
  for (int i = 0; i < _order.size(); ++i) {
    _rowLayout->removeWidget(_order[i]);
    _rowLayout->insertWidget(i, _order[i]);
    _order[i]->setCurrent(i == index);
    _order[i]->show();
  }
  const int count = int(bills.size());
  _new->setEnabled(count < BillBook::maxBills);
  fitRow();
  retranslate();
  if (index != _lastIndex || count != _lastCount) {
    _lastIndex = index;
    _lastCount = count;
    revealSoon();
  }
}

void BillTabs::revealSoon() {
  // Once the strip's layouts have placed the tabs and the scroll area has taken the row's new
  // width; many changes in one turn scroll once.
  if (_revealQueued) return;
  _revealQueued = true;
  QTimer::singleShot(0, this, [this] {
    _revealQueued = false;
    reveal();
  });
}

void BillTabs::reveal() {
  if (!_book) return;
  const int index = _book->index();
  const QList<BillPtr> bills = _book->bills();
  if (index < 0 || index >= bills.size()) return;
  BillTab* tab = _tabs.value(bills[index]->id());
  const int view = _scroll->viewport()->width();
  if (!tab || view <= 0) return;
  QScrollBar* bar = _scroll->horizontalScrollBar();
  const int left = tab->x(), right = tab->x() + tab->width();
  int pos = bar->value();
  if (right > pos + view) pos = right - view;
  if (left < pos) pos = left;
  bar->setValue(pos);
}

void BillTabs::retranslate() {
  const bool full = _book && _book->bills().size() >= BillBook::maxBills;
  if (_desk) _new->setText(::tr("New bill"));
  _new->setToolTip(full ? ::tr("Up to 10 bills can be open") : ::tr("New bill (Ctrl+T)"));
  fitNew();
}

void BillTabs::fitNew() {
  // The style sheet's least width for a button is set when it polishes, well short of "New bill"
  // (and of the plus's square): beside tabs that keep their own widths the row would squeeze the
  // button down to it. It keeps its words whole, or its square, whatever polished it last.
  _new->ensurePolished();
  if (_desk) {
    _new->setMinimumWidth(0);
    _new->setMinimumWidth(_new->sizeHint().width());
  } else {
    _new->setFixedSize(44, 44);
  }
}

bool BillTabs::eventFilter(QObject* watched, QEvent* e) {
  if (watched == _new && (e->type() == QEvent::StyleChange || e->type() == QEvent::FontChange))
    QTimer::singleShot(0, this, &BillTabs::fitNew);
  if ((watched == _scroll->viewport() || watched == _row) && (e->type() == QEvent::Resize || e->type() == QEvent::Show))
    revealSoon();
  if (watched == _row && e->type() == QEvent::LayoutRequest) fitRow();
  return QWidget::eventFilter(watched, e);
}

void BillTabs::fitRow() {
  // As wide as its tabs: the button after it then stands right after the last tab.
  const int need = _rowLayout->minimumSize().width() + 2 * _scroll->frameWidth();
  if (_scroll->maximumWidth() != need) _scroll->setMaximumWidth(need);
}

void BillTabs::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
