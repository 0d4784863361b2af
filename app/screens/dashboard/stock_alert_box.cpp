/*
 * Turns the counts of a stock summary into sentences and shows them as rows in a tinted box that
 * can lead to other pages. rowsFor() does the reading and wording; the constructor builds one line
 * for each row it returns, and setFigures() runs it again on a newer summary to refresh those
 * lines in place. _rows and _rowWidgets run in parallel, index by index, and the refresh relies on
 * that. A click goes from the line through its stored callback to open(), which picks the page by
 * the row's target.
 */
#include "screens/dashboard/stock_alert_box.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/lang.h"
#include "screens/shell/shell_nav.h"
#include "services/session.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

const QColor kBoxFill(0xFD, 0xEC, 0xEA);
const QColor kBoxBorder(0xF3, 0xB4, 0xAE);
const QColor kRed(0xC6, 0x28, 0x28);
const QColor kAmberBorder(0xF3, 0xDC, 0xA0);
const QColor kAmberDot(0xB7, 0x7D, 0x00);
const QColor kAmberInk(0x8A, 0x5D, 0x00);

// One problem on white with a coloured dot, its text and, when it opens a page, a chevron or
// "Open".
class AlertLine : public QWidget {
public:
  // Colours, cursor and callback are fixed here for the life of the line; only the text can change
  // later, through setRow(). An empty onTap makes the line ignore clicks.
  AlertLine(const StockAlertBox::AlertRow& row, bool compact, bool opens, std::function<void()> onTap)
      : _urgent(row.urgent), _onTap(std::move(onTap)) {
    setObjectName(S("stockAlertRow"));
    const QColor ink = row.urgent ? kRed : kAmberInk;
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(10, compact ? 6 : 9, 10, compact ? 6 : 9);
    lay->setSpacing(8);
    auto* dot = new QWidget();
    const int d = compact ? 7 : 9;
    dot->setFixedSize(d, d);
    // Integer halves round the dot: 7 px gives a radius of 3, 9 px a radius of 4.
    dot->setStyleSheet(S("background: %1; border-radius: %2px;").arg((row.urgent ? kRed : kAmberDot).name()).arg(d / 2));
    lay->addWidget(dot, 0, Qt::AlignVCenter);
    QLabel*& text = _text;
    if (compact) {
      text = new ElideLabel(row.shown());
    } else {
      text = new QLabel(row.shown());
      text->setWordWrap(true);
    }
    text->setObjectName(S("stockAlertText"));
    text->setTextFormat(Qt::PlainText);
    text->setStyleSheet(S("color: %1; font-weight: %2;").arg(ink.name()).arg(compact ? 600 : 700));
    lay->addWidget(text, 1);
    if (opens) {
      if (compact) {
        auto* open = new QLabel(tr("Open"));
        open->setObjectName(S("stockAlertOpen"));
        open->setTextFormat(Qt::PlainText);
        open->setStyleSheet(S("color: %1; font-weight: 600;").arg(ink.name()));
        lay->addWidget(open);
      } else {
        auto* chevron = new QLabel();
        chevron->setPixmap(AppIcons::pixmap(S("chevron_right"), ink, 18));
        lay->addWidget(chevron);
      }
      setCursor(Qt::PointingHandCursor);
    }
  }

  // Changes the words only, so the new row must have the same urgency and target as the old one;
  // setFigures() checks both before calling it.
  void setRow(const StockAlertBox::AlertRow& row) { _text->setText(row.shown()); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(_urgent ? kBoxBorder : kAmberBorder, 1));
    p.setBrush(Qt::white);
    // The half-pixel inset keeps the 1 px outline wholly inside the widget, where it would
    // otherwise be cut along the edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Acts on release, and only inside the line, so pressing and then sliding off cancels the
    // click.
    if (_onTap && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) _onTap();
  }

private:
  bool _urgent;
  std::function<void()> _onTap;
  QLabel* _text = nullptr;
};
}  // namespace

QString StockAlertBox::AlertRow::text() const {
  QString t = pattern;
  return t.replace(S("{n}"), QString::number(n)).replace(S("{d}"), QString::number(days));
}

// The pattern goes to the translation unfilled, with its values by name, so a language can put the
// numbers where its sentence needs them.
QString StockAlertBox::AlertRow::shown() const { return ::tr(pattern, {{S("n"), n}, {S("d"), days}}); }

QList<StockAlertBox::AlertRow> StockAlertBox::rowsFor(const Row& inv) {
  const qint64 expired = asInt(inv.value(S("expired_batches")));
  const qint64 out = asInt(inv.value(S("out")));
  const qint64 expiring = asInt(inv.value(S("expiring")));
  const qint64 low = asInt(inv.value(S("low")));
  // The summary's own warning period wins, so the words match the period its counts came with; the
  // session's setting serves only when the key is absent.
  const qint64 days =
      inv.contains(S("alert_days")) ? asInt(inv.value(S("alert_days"))) : Session::instance().expiryAlertDays();
  QList<AlertRow> rows;
  // The order of these tests is the order on screen, and a count of zero or less adds no row. With
  // 0 expired, 3 out, 1 expiring, 0 low and 90 days, the result is "3 medicines are out of stock"
  // (target 3), then "1 batch expires within 90 days" (target 1).
  if (expired > 0)
    rows << AlertRow{expired == 1 ? S("1 expired batch: remove it from stock") : S("{n} expired batches: remove them from stock"),
                     expired, days, true, 2};
  if (out > 0)
    rows << AlertRow{out == 1 ? S("1 medicine is out of stock") : S("{n} medicines are out of stock"), out, days, true, 3};
  if (expiring > 0)
    rows << AlertRow{expiring == 1 ? S("1 batch expires within {d} days") : S("{n} batches expire within {d} days"),
                     expiring, days, false, 1};
  if (low > 0)
    rows << AlertRow{low == 1 ? S("1 medicine is running low") : S("{n} medicines are running low"), low, days, false, 0};
  return rows;
}

StockAlertBox::StockAlertBox(const Row& inventory, bool compact, QWidget* parent)
    : QWidget(parent), _rows(rowsFor(inventory)), _opens(Session::instance().can(S("inventory"))) {
  setObjectName(S("stockAlertBox"));
  auto* col = new QVBoxLayout(this);
  // An empty box gets no title and no lines, so it can't be filled later: setFigures() answers
  // false for it and a new box is needed.
  if (_rows.isEmpty()) {
    col->setContentsMargins(0, 0, 0, 0);
    hide();
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(0);
    return;
  }
  col->setContentsMargins(compact ? 12 : 14, compact ? 10 : 12, compact ? 12 : 14, compact ? 12 : 14);
  col->setSpacing(8);
  auto* head = new QHBoxLayout();
  head->setSpacing(6);
  auto* icon = new QLabel();
  icon->setPixmap(AppIcons::pixmap(S("warning"), kRed, compact ? 16 : 20));
  head->addWidget(icon);
  auto* title = new QLabel(tr("Needs attention"));
  title->setObjectName(S("stockAlertTitle"));
  title->setTextFormat(Qt::PlainText);
  QFont f = title->font();
  f.setPixelSize(compact ? AppTheme::fontBody : AppTheme::fontTitleMedium);
  f.setWeight(QFont::Bold);
  title->setFont(f);
  title->setStyleSheet(S("color: %1;").arg(kRed.name()));
  head->addWidget(title, 1);
  col->addLayout(head);

  QGridLayout* grid = nullptr;
  if (compact) {
    grid = new QGridLayout();
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    col->addLayout(grid);
  }
  for (int i = 0; i < _rows.size(); ++i) {
    // Copied into the callback, so the click doesn't depend on _rows, which setFigures() replaces.
    const int target = _rows[i].target;
    auto* line = new AlertLine(_rows[i], compact, _opens, _opens ? std::function<void()>([this, target] { open(target); })
                                                                 : std::function<void()>());
    _rowWidgets << line;
    // Fills left to right, then down: the third row (i = 2) lands in grid row 1, column 0.
    if (grid) grid->addWidget(line, i / 2, i % 2);
    else col->addWidget(line);
  }
}

bool StockAlertBox::setFigures(const Row& inventory) {
  const QList<AlertRow> rows = rowsFor(inventory);
  // A box made without rows is refused even when the new summary has none either.
  if (rows.size() != _rows.size() || _rows.isEmpty()) return false;
  // Compares every row before any label is touched, so a false answer leaves the box as it was.
  // Going from 1 to 2 expired batches changes the wording but not the kind, and passes.
  for (int i = 0; i < rows.size(); ++i)
    if (rows[i].target != _rows[i].target || rows[i].urgent != _rows[i].urgent) return false;
  for (int i = 0; i < rows.size(); ++i)
    if (rows[i].text() != _rows[i].text()) static_cast<AlertLine*>(_rowWidgets[i])->setRow(rows[i]);
  _rows = rows;
  return true;
}

void StockAlertBox::open(int target) {
  // Callable from outside as well as from the lines, so the right is checked here again.
  if (!_opens) return;
  // The medicines out of stock are not among the running low of the low-stock tab: their row opens
  // the list of them that the alert bell opens.
  if (target == 0) Pages::open(this, PageId::inventory, PageArgs::at(S("low")));
  else if (target == 3) Pages::open(this, PageId::medicines, PageArgs::at(S("out")));
  else Pages::open(this, PageId::nearExpiry);
}

void StockAlertBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kBoxBorder, 1));
  p.setBrush(kBoxFill);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppTheme::radius, AppTheme::radius);
}
