#include "widgets/paging/pager.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <algorithm>

#include "core/lang.h"
#include "widgets/theme/app_theme.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/theme/app_icons.h"
#include "widgets/paging/page_ctrl.h"
#include "widgets/feedback/spinner.h"

namespace {
// "Page x / y", as wide as its widest text for any count of pages a list of this program reaches:
// the buttons on either side keep their places from page to page, and as a search or filter
// changes the count, so a second click lands where the first did.
class PageLabel : public QLabel {
public:
  explicit PageLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
  }
  void setWidest(const QString& widest) {
    if (widest == _widest) return;
    _widest = widest;
    updateGeometry();
  }
  QSize sizeHint() const override { return reserved(QLabel::sizeHint()); }
  QSize minimumSizeHint() const override { return reserved(QLabel::minimumSizeHint()); }

private:
  // The widest the text gets with any figures in the places of those of the widest page number.
  QSize reserved(QSize size) const {
    const QFontMetrics fm = fontMetrics();
    int most = 0;
    for (QChar digit = QLatin1Char('0'); digit <= QLatin1Char('9'); digit = QChar(digit.unicode() + 1)) {
      QString t = _widest;
      for (QChar& c : t)
        if (c.isDigit()) c = digit;
      most = std::max(most, fm.horizontalAdvance(t));
    }
    size.setWidth(size.width() + std::max(0, most - fm.horizontalAdvance(text())));
    return size;
  }
  QString _widest;
};

constexpr int kMostPages = 99999;

QToolButton* pageButton(const char* name, const char* icon, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setIcon(AppIcons::icon(QString::fromLatin1(icon), AppTheme::color(AppTheme::ink), AppTheme::color(AppTheme::border)));
  b->setAutoRaise(true);
  b->setFixedSize(AppTheme::desktopButtonHeight - 8, AppTheme::desktopButtonHeight - 8);
  return b;
}
}  // namespace

Pager::Pager(PageCtrl* ctrl, const QList<int>& sizeChoices, bool busy, QWidget* parent)
    : QWidget(parent), _ctrl(ctrl), _choices(sizeChoices), _busy(busy), _range(new QLabel(this)),
      _spinner(new Spinner(16, this)), _rowsLabel(new QLabel(this)), _row(new QHBoxLayout(this)),
      _first(pageButton("firstPage", "first_page", this)), _prev(pageButton("prevPage", "chevron_left", this)),
      _pageLabel(new PageLabel(this)), _next(pageButton("nextPage", "chevron_right", this)),
      _last(pageButton("lastPage", "last_page", this)) {
  setObjectName(QStringLiteral("pager"));
  // A desktop bar: the size choice is as dense as the other desktop inputs.
  webDensity(this, true);
  QHBoxLayout* row = _row;
  row->setContentsMargins(0, AppTheme::spaceS, 0, AppTheme::spaceS);
  row->setSpacing(AppTheme::spaceS);
  _range->setObjectName(QStringLiteral("pageRange"));
  _range->setProperty("look", QStringLiteral("muted"));
  _range->setTextFormat(Qt::PlainText);
  QFont figures = _range->font();
  figures.setStyleHint(QFont::Monospace);
  _range->setFont(figures);
  _spinner->setObjectName(QStringLiteral("pagerBusy"));
  _rowsLabel->setObjectName(QStringLiteral("pageRows"));
  _rowsLabel->setProperty("look", QStringLiteral("muted"));
  _rowsLabel->setTextFormat(Qt::PlainText);
  _pageLabel->setObjectName(QStringLiteral("pageLabel"));
  row->addWidget(_range);
  row->addWidget(_spinner);
  row->addStretch(1);
  row->addWidget(_rowsLabel);
  row->addSpacing(AppTheme::spaceS);
  row->addWidget(_first);
  row->addWidget(_prev);
  row->addWidget(_pageLabel);
  row->addWidget(_next);
  row->addWidget(_last);

  connect(_first, &QToolButton::clicked, this, [this] { if (_ctrl) _ctrl->firstPage(); });
  connect(_prev, &QToolButton::clicked, this, [this] { if (_ctrl) _ctrl->prev(); });
  connect(_next, &QToolButton::clicked, this, [this] { if (_ctrl) _ctrl->next(); });
  connect(_last, &QToolButton::clicked, this, [this] { if (_ctrl) _ctrl->lastPage(); });
  if (_ctrl) connect(_ctrl, &PageCtrl::changed, this, &Pager::refresh);
  if (parent) makeSizeBox();
  retranslate();
}

void Pager::makeSizeBox() {
  _size = new QComboBox(this);
  _size->setObjectName(QStringLiteral("pageSize"));
  connect(_size, &QComboBox::activated, this, [this](int index) {
    if (_ctrl && !_filling) _ctrl->setSize(_size->itemData(index).toInt());
  });
  _row->insertWidget(_row->indexOf(_rowsLabel) + 1, _size);
  refresh();
}

bool Pager::event(QEvent* event) {
  // Placed, or about to be shown on its own: the size box is made where it stays.
  if (!_size && ((event->type() == QEvent::ParentChange && parentWidget()) || event->type() == QEvent::Polish))
    makeSizeBox();
  return QWidget::event(event);
}

void Pager::setBusy(bool busy) {
  if (_busy == busy) return;
  _busy = busy;
  refresh();
}

void Pager::refresh() {
  if (!_ctrl) return;
  // The choices together with the current size, without duplicates, ascending.
  QList<int> sizes = _choices;
  if (!sizes.contains(_ctrl->size())) sizes.append(_ctrl->size());
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  if (_size) {
    _filling = true;
    _size->clear();
    for (int s : sizes) _size->addItem(QString::number(s), s);
    _size->setCurrentIndex(int(sizes.indexOf(_ctrl->size())));
    _filling = false;
    _size->setEnabled(!_busy);
  }

  const int page = _ctrl->page(), count = _ctrl->pageCount();
  _range->setText(_ctrl->rangeText());
  const auto pageText = [](int page, int pages) {
    return ::tr(QStringLiteral("Page {page} / {pages}"),
                {{QStringLiteral("page"), PageCtrl::number(page)}, {QStringLiteral("pages"), PageCtrl::number(pages)}});
  };
  _pageLabel->setText(pageText(page + 1, count));
  // Five figures of pages hold every list a shop keeps; a longer one widens the label.
  const int most = std::max(count, kMostPages);
  static_cast<PageLabel*>(_pageLabel)->setWidest(pageText(most, most));
  _spinner->setVisible(_busy);
  _first->setEnabled(!_busy && page >= 1);
  _prev->setEnabled(!_busy && page >= 1);
  _next->setEnabled(!_busy && _ctrl->hasNext());
  _last->setEnabled(!_busy && page < count - 1);
}

void Pager::retranslate() {
  _rowsLabel->setText(tr("Rows"));
  _first->setToolTip(tr("First page"));
  _prev->setToolTip(tr("Previous"));
  _next->setToolTip(tr("Next"));
  _last->setToolTip(tr("Last page"));
  refresh();
}

void Pager::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}
