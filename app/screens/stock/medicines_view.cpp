#include "screens/stock/medicines_view.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <cmath>
#include <QCoreApplication>
#include <QLabel>
#include <QStyle>
#include <QEvent>
#include <QGridLayout>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "barcode/beep.h"
#include "barcode/find_barcode.h"
#include "core/fmt.h"
#include "core/futures.h"
#include "core/lang.h"
#include "screens/shared/scanner_page.h"
#include "screens/stock/medicine_form_screen.h"
#include "screens/stock/medicine_rows.h"
#include "screens/nav/pages.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/buttons/floating_button.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/forms/filter_chips_row.h"
#include "widgets/forms/keyboard_scan_listener.h"
#include "widgets/forms/search_field.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/paging/page_result.h"
#include "widgets/paging/paged_list.h"
#include "widgets/tables/serial_text.h"
#include "widgets/tables/web_col.h"
#include "widgets/tables/web_table_list.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {

FilterChipsRow::Options filterOptions() {
  return {{QString(), QStringLiteral("All")},
          {QStringLiteral("low"), QStringLiteral("Low stock")},
          {QStringLiteral("out"), QStringLiteral("Out of stock")},
          {QStringLiteral("expired"), QStringLiteral("Has expired")},
          {QStringLiteral("inactive"), QStringLiteral("Turned off")}};
}

// The forms a scanner may give for one printed code: as read, a 12-digit code with the leading 0
// of its 13-digit form, and a 0-led 13-digit code without it.
QStringList codeForms(const QString& code) {
  const QString c = code.trimmed();
  QStringList forms{c};
  bool digits = !c.isEmpty();
  for (QChar ch : c) digits = digits && ch.isDigit();
  if (digits && c.size() == 12) forms << QStringLiteral("0") + c;
  if (digits && c.size() == 13 && c.startsWith(QLatin1Char('0'))) forms << c.mid(1);
  return forms;
}

QString storedCode(const BarcodeMatch& m) {
  const char* key = m.level.key == QLatin1String("pack")    ? "pack_barcode"
                    : m.level.key == QLatin1String("strip") ? "strip_barcode"
                                                            : "sku";
  return asStr(m.medicine.value(QLatin1String(key)));
}

}  // namespace

PagedView* MedicinesView::list() const { return _list; }

MedicinesView::MedicinesView(const QString& filter, const QString& addTag, QWidget* parent)
    : QWidget(parent), _filter(filter) {
  setObjectName(QStringLiteral("medicinesView"));
  _content = new QWidget();
  _column = new QVBoxLayout(_content);
  _column->setContentsMargins(0, 0, 0, 0);
  _column->setSpacing(AppTheme::spaceS);
  _listener = new KeyboardScanListener(_content);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(_listener);
  connect(_listener, &KeyboardScanListener::scanned, this, &MedicinesView::keyScan);

  _top = new QWidget();
  _top->setObjectName(QStringLiteral("medicinesBar"));
  _topGrid = new QGridLayout(_top);
  _topGrid->setContentsMargins(AppTheme::spaceL, AppTheme::spaceM, AppTheme::spaceL, 0);
  _topGrid->setHorizontalSpacing(AppTheme::spaceS);
  _topGrid->setVerticalSpacing(AppTheme::spaceS);
  _search = new SearchField(QStringLiteral("Search name, generic or barcode"), 350);
  _search->setObjectName(QStringLiteral("medicineSearch"));
  connect(_search, &SearchField::changed, this, &MedicinesView::setQuery);
  connect(_search, &SearchField::submitted, this, &MedicinesView::submitted);
  _chips = new FilterChipsRow(filterOptions(), _filter, [this](const QString& key) { setFilter(key); });
  _chips->setObjectName(QStringLiteral("medicineFilters"));
  _scanButton = new QToolButton();
  _scanButton->setObjectName(QStringLiteral("findByBarcode"));
  _scanButton->setIcon(AppIcons::icon(QStringLiteral("barcode"), AppTheme::color(AppTheme::ink),
                                      AppTheme::color(AppTheme::hint), 20));
  _scanButton->setIconSize(QSize(20, 20));
  _scanButton->setFixedSize(40, 40);
  connect(_scanButton, &QToolButton::clicked, this, &MedicinesView::scan);
  _column->addWidget(_top);

  if (Session::instance().can(QStringLiteral("medicines.add"))) {
    _add = new FloatingButton(QStringLiteral("Medicine"), QStringLiteral("plus"), this);
    _add->setObjectName(addTag);
    connect(_add, &QPushButton::clicked, this, [this] { Pages::open(this, PageId::newMedicine); });
  }
  _watch = new WideWatch(this, [this](bool wide) { arrange(wide); });
  // The first check always reports: the bar and the list are made once, for the width the view
  // has now (the window's, when it is made in its place there).
  _watch->check();
  changeEvent(nullptr);
  loadCategories();
}

void MedicinesView::arrange(bool wide) {
  if (_arranged && wide == _wide) return;
  _arranged = true;
  _wide = wide;
  webDensity(this, wide);
  for (QWidget* w : QList<QWidget*>{_search, _chips, _scanButton, _categoryBox})
    if (w) _topGrid->removeWidget(w);
  if (wide) {
    placeWideBar();
    _scanButton->setProperty("kind", QStringLiteral("outline"));
  } else {
    _topGrid->setColumnStretch(3, 0);
    _search->setMinimumWidth(0);
    _search->setMaximumWidth(QWIDGETSIZE_MAX);
    if (_categoryBox) {
      _categoryBox->setMinimumWidth(0);
      _categoryBox->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // The category choice gets a line of its own: beside the search it would not fit 420 px.
    _topGrid->addWidget(_search, 0, 0);
    _topGrid->addWidget(_scanButton, 0, 1);
    if (_categoryBox) _topGrid->addWidget(_categoryBox, 1, 0, 1, 2);
    _topGrid->addWidget(_chips, 2, 0, 1, 2);
    _topGrid->setColumnStretch(0, 1);
    _topGrid->setColumnStretch(1, 0);
    _topGrid->setColumnStretch(2, 0);
    _scanButton->setProperty("kind", QString());
  }
  _scanButton->style()->unpolish(_scanButton);
  _scanButton->style()->polish(_scanButton);
  _scanButton->setToolTip(wide ? ::tr("Find by barcode") : ::tr("Scan barcode"));
  if (_add) _add->setVisible(!wide);
  rebuildList();
}

void MedicinesView::placeWideBar() {
  // The search, the category choice and the barcode button share the first line; the filter
  // chips have the whole line below, so none of them is cut in either language.
  _topGrid->addWidget(_search, 0, 0);
  if (_categoryBox) _topGrid->addWidget(_categoryBox, 0, 1);
  _topGrid->addWidget(_scanButton, 0, 2);
  _topGrid->addWidget(_chips, 1, 0, 1, 4);
  // The search and the category choice grow to their full widths as room allows and give way
  // below that, so the wide bar never holds a window that is being made narrow wider than the
  // narrow arrangement it is about to switch to; the room past them stays empty.
  _topGrid->setColumnStretch(0, 6);
  _topGrid->setColumnStretch(1, _categoryBox ? 3 : 0);
  _topGrid->setColumnStretch(2, 0);
  _topGrid->setColumnStretch(3, 1);
  _search->setMinimumWidth(140);
  // Room for the whole hint in both languages.
  _search->setMaximumWidth(360);
  _search->setSizePolicy(QSizePolicy::Expanding, _search->sizePolicy().verticalPolicy());
  if (_categoryBox) {
    _categoryBox->setMinimumWidth(110);
    _categoryBox->setMaximumWidth(200);
    _categoryBox->setSizePolicy(QSizePolicy::Expanding, _categoryBox->sizePolicy().verticalPolicy());
  }
}

void MedicinesView::changeEvent(QEvent* e) {
  if (e) QWidget::changeEvent(e);
  if (e && e->type() != QEvent::LanguageChange) return;
  _scanButton->setToolTip(_wide ? ::tr("Find by barcode") : ::tr("Scan barcode"));
  if (_categoryBox && _categoryBox->count() > 0) _categoryBox->setItemText(0, ::tr("All categories"));
  // The count line and the empty state are made by the list; it makes them again in the language.
  if (e && _list) _list->reload();
}

// --- filters ------------------------------------------------------------------------------------

void MedicinesView::setFilter(const QString& filter) {
  _chips->setSelected(filter);
  if (filter == _filter) return;
  _filter = filter;
  refilterList();
}

void MedicinesView::setQuery(const QString& q) {
  const QString t = q.trimmed();
  if (t == _q) return;
  _q = t;
  refilterList();
}

void MedicinesView::setCategory(const QString& uid) {
  if (uid == _category) return;
  _category = uid;
  refreshCategories();
  refilterList();
}

void MedicinesView::loadCategories() {
  QPointer<MedicinesView> self(this);
  Futures::whenDone(ApiClient::instance().get(QStringLiteral("/categories")), QCoreApplication::instance(), [self](QFuture<QVariant> f) {
    try {
      Futures::rethrow(f);
      if (!self || f.resultCount() == 0) return;
      self->_categories = asList(f.result());
      self->refreshCategories();
    } catch (...) {
      // Without categories the list simply offers no category choice.
    }
  });
}

void MedicinesView::refreshCategories() {
  if (_categories.isEmpty()) return;
  const bool fresh = !_categoryBox;
  if (fresh) {
    _categoryBox = new QComboBox();
    _categoryBox->setObjectName(QStringLiteral("categoryFilter"));
    _categoryBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _categoryBox->setMinimumContentsLength(6);
    connect(_categoryBox, &QComboBox::activated, this,
            [this](int i) { setCategory(_categoryBox->itemData(i).toString()); });
  }
  const QSignalBlocker block(_categoryBox);
  _categoryBox->clear();
  _categoryBox->addItem(::tr("All categories"), QString());
  int shown = 0;
  for (const QVariant& v : _categories) {
    const Row c = asMap(v);
    const QString uid = asStr(c.value(QStringLiteral("uid")));
    _categoryBox->addItem(asStr(c.value(QStringLiteral("name"))), uid);
    if (!uid.isEmpty() && uid == _category) shown = _categoryBox->count() - 1;
  }
  _categoryBox->setCurrentIndex(shown);
  if (fresh) {
    _arranged = false;
    // Re-lay the bar with the new control, keeping the list as it is.
    for (QWidget* w : QList<QWidget*>{_search, _chips, _scanButton}) _topGrid->removeWidget(w);
    const bool wide = _wide;
    if (wide) {
      placeWideBar();
    } else {
      _topGrid->addWidget(_search, 0, 0);
      _topGrid->addWidget(_scanButton, 0, 1);
      _topGrid->addWidget(_categoryBox, 1, 0, 1, 2);
      _topGrid->addWidget(_chips, 2, 0, 1, 2);
    }
    _arranged = true;
  }
}

// --- the list -----------------------------------------------------------------------------------

QString MedicinesView::countText(const PageResult& page) {
  const qint64 n = page.total;
  const qint64 own = asInt(page.raw.value(QStringLiteral("own")));
  QString text = n == 1 ? ::tr("1 medicine") : ::tr("{n} medicines", {{"n", Fmt::number(double(n))}});
  if (own > 0 && own < n) text += QStringLiteral(", ") + ::tr("{n} in your list", {{"n", Fmt::number(double(own))}});
  return text;
}

// The narrow list's empty state for the filters in force.
PagedList::Empty MedicinesView::emptyState() const {
  const bool narrowed = !_q.isEmpty() || !_filter.isEmpty() || !_category.isEmpty();
  const bool mayAdd = Session::instance().can(QStringLiteral("medicines.add"));
  const QString hint = !narrowed && mayAdd ? QStringLiteral("Tap \"+ Medicine\" to add your first one.") : QString();
  return PagedList::Empty{QStringLiteral("medicine"),
                          narrowed ? QStringLiteral("Nothing found") : QStringLiteral("No medicines yet"), hint};
}

void MedicinesView::refilterList() {
  if (!_list) return rebuildList();
  const Query query{{"q", _q}, {"filter", _filter}, {"category", _category}};
  if (auto* narrow = qobject_cast<PagedList*>(_list.data())) narrow->setEmpty(emptyState());
  // The list on screen asks again; its rows stay in sight until the new ones come.
  _list->refilter(
      [query](int limit, int offset) { return PageResult::get(QStringLiteral("/medicines"), query, limit, offset); });
}

void MedicinesView::rebuildList() {
  if (_list) {
    _column->removeWidget(_list);
    _list->hide();
    _list->deleteLater();
  }
  const Query query{{"q", _q}, {"filter", _filter}, {"category", _category}};
  auto fetch = [query](int limit, int offset) { return PageResult::get(QStringLiteral("/medicines"), query, limit, offset); };
  const bool mayAdd = Session::instance().can(QStringLiteral("medicines.add"));
  if (_wide) {
    _list = new PagedView(fetch, [this](const PagedData& d) { return buildTable(d); }, 100, QStringLiteral("medicines"),
                          true, _content);
  } else {
    const QString currency = Session::instance().currency();
    auto row = [this, currency](const Row& r) -> QWidget* {
      return new MedicineTile(r, currency, [this, r] { open(r); });
    };
    auto header = [](const PagedData& d) -> QWidget* {
      if (d.rows.isEmpty()) return nullptr;
      auto* l = new QLabel(countText(d.result));
      l->setObjectName(QStringLiteral("countLine"));
      l->setProperty("look", QStringLiteral("caption"));
      return l;
    };
    _list = new PagedList(fetch, row, header, emptyState(),
                          QMargins(AppTheme::spaceL, AppTheme::spaceS, AppTheme::spaceL,
                                   mayAdd ? FloatingButton::listEnd() : AppTheme::spaceL),
                          100,
                          QStringLiteral("medicines"), _content);
  }
  _list->setObjectName(QStringLiteral("medicineList"));
  _column->addWidget(_list, 1);
}

QWidget* MedicinesView::buildTable(const PagedData& d) {
  const bool narrowed = !_q.isEmpty() || !_filter.isEmpty() || !_category.isEmpty();
  if (d.rows.isEmpty()) {
    auto* holder = new QWidget();
    auto* col = new QVBoxLayout(holder);
    col->setContentsMargins(AppTheme::spaceL, 40, AppTheme::spaceL, AppTheme::spaceL);
    const bool hint = !narrowed && Session::instance().can(QStringLiteral("medicines.add"));
    col->addWidget(new EmptyState(QStringLiteral("medicine"),
                                  narrowed ? QStringLiteral("Nothing found") : QStringLiteral("No medicines yet"),
                                  hint ? QStringLiteral("Press \"Add medicine\" to add your first one.") : QString()));
    col->addStretch(1);
    return holder;
  }
  const Session& s = Session::instance();
  const bool cost = s.seeCost();
  // The name shares its column with its tags, so it takes the most; a category is a word or two.
  QList<WebCol> cols{{QStringLiteral("#"), 1, false, 52.0},
                     {QStringLiteral("Medicine"), 12, false, std::nullopt},
                     {QStringLiteral("Category"), 4, false, std::nullopt},
                     {QStringLiteral("Stock"), 7, true, std::nullopt},
                     {QStringLiteral("Sale price"), 8, true, std::nullopt}};
  if (cost) cols << WebCol{QStringLiteral("Cost price"), 5, true, std::nullopt} << WebCol{QStringLiteral("Stock value"), 6, true, std::nullopt};
  const QList<Row> rows = d.rows;
  const qint64 offset = d.offset;
  const qreal serialW = d.serialW;
  const QString currency = s.currency();
  // A figure is never cut: a column holding a long one takes the room it needs from the others.
  // Its heading stays whole too, so no column is squeezed below it by those.
  const QList<qreal> least = medicineTableLeast(rows, currency, cost, font());
  QFont headFont = font();
  headFont.setPixelSize(AppTheme::fontSmall);
  const QFontMetricsF head(headFont);
  for (int i = 0; i < least.size() && i + 1 < cols.size(); ++i)
    cols[i + 1].least = std::max(least.at(i), std::ceil(head.horizontalAdvance(::tr(cols[i + 1].label))) + 4);
  // Made in place under the view: a tree made apart and then moved under it is styled again.
  auto* holder = new QWidget(d.view);
  auto* table = new WebTableList(
      cols, int(rows.size()),
      [rows, offset, serialW, currency, cost](int i) {
        QList<QWidget*> cells{new SerialText(offset + i + 1, serialW)};
        cells << medicineRowCells(rows.at(i), currency, cost);
        return cells;
      },
      [this, rows](int i) { open(rows.at(i)); }, countText(d.result), d.footer, holder);
  table->setObjectName(QStringLiteral("medicineTable"));
  auto* col = new QVBoxLayout(holder);
  col->setContentsMargins(AppTheme::spaceL, AppTheme::spaceS, AppTheme::spaceL, 0);
  col->addWidget(table);
  if (d.view) d.view->attachScroll(table);
  return holder;
}

void MedicinesView::open(const Row& medicine) {
  Pages::open(this, PageId::medicine, PageArgs::record(asStr(medicine.value(QStringLiteral("uid")))));
}

// --- barcodes -----------------------------------------------------------------------------------

QFuture<ScanResult> MedicinesView::lookup(const QString& code) {
  const QStringList forms = codeForms(code);
  auto promise = std::make_shared<QPromise<ScanResult>>();
  promise->start();
  auto rows = std::make_shared<QVariantList>();
  auto left = std::make_shared<int>(int(forms.size()));
  QPointer<MedicinesView> self(this);
  // The service matches a barcode exactly, so each form is asked for; any failure counts as none.
  for (const QString& form : forms) {
    Futures::whenDone(ApiClient::instance().get(QStringLiteral("/medicines"),
                                                {{"q", form}, {"catalog", "0"}, {"limit", "5"}}),
                      QCoreApplication::instance(), [=](QFuture<QVariant> f) {
                        try {
                          Futures::rethrow(f);
                          if (f.resultCount() > 0) *rows += asList(f.result());
                        } catch (...) {
                        }
                        if (--*left > 0) return;
                        const std::optional<BarcodeMatch> m = findBarcode(*rows, code);
                        if (!m) {
                          promise->addResult(unknownBarcode(code.trimmed()));
                        } else {
                          if (self) self->_matched.insert(code.trimmed(), storedCode(*m));
                          promise->addResult(ScanResult{true, asStr(m->medicine.value(QStringLiteral("name")))});
                        }
                        promise->finish();
                      });
  }
  return promise->future();
}

void MedicinesView::showCode(const QString& code) {
  const QString c = _matched.value(code.trimmed(), code.trimmed());
  _search->setText(c);
  setQuery(c);
}

void MedicinesView::keyScan(const QString& code) {
  showCode(code);
  QPointer<MedicinesView> self(this);
  lookup(code).then(QCoreApplication::instance(), [self, code](const ScanResult& r) {
    Beep::of(r);
    // The stored code may differ from the scanned one by a leading 0; list by what is stored.
    if (self && r.ok) self->showCode(code);
  });
}

void MedicinesView::submitted(const QString& text) {
  if (looksLikeBarcode(text)) keyScan(text.trimmed());
}

void MedicinesView::scan() {
  QPointer<MedicinesView> self(this);
  ScanOptions options;
  options.continuous = false;
  options.title = QStringLiteral("Find by barcode");
  options.onCode = [self](const QString& code) {
    if (!self) return QtFuture::makeReadyFuture(unknownBarcode(code));
    return self->lookup(code);
  };
  Scanner::scan(this, options).then(QCoreApplication::instance(), [self](const QString& code) {
    if (self && !code.isEmpty()) self->showCode(code);
  });
}
