/*
 * Builds the page of medicine categories: a bar, a list filled from /categories, and add and edit
 * actions that both open the shared record sheet with the same fields. The session's rights are
 * read while the page and its rows are built: mayAdd decides whether the add buttons exist,
 * mayChange whether a row can open. A WideWatch then shows one of the two add buttons, by the
 * width. The page keeps no categories itself; a row that opens carries its own copy into the tap.
 */
#include "screens/stock/categories_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/lang.h"
#include "screens/shared/record_sheet.h"
#include "screens/nav/pages.h"
#include "screens/shell/menu_pages.h"
#include "screens/shared/stock_page_bar.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/buttons/floating_button.h"
#include "widgets/buttons/web_button.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/paging/live_list.h"
#include "widgets/text/two_line.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
const Pages::Registration page(PageId::categories, "Categories", Pages::menu,
    [](const PageArgs&, QWidget*) { return new CategoriesScreen(); });

// Passed on only when an existing category is edited; a new one has no record to delete. It is
// read with fromLatin1, so it must stay plain Latin-1 text.
const char* const kDeleteMessage = "Medicines in this category stay, without a category.";

// The count at the row's end, which follows the language.
class CountLabel : public QLabel {
public:
  explicit CountLabel(qint64 n) : _n(n) {
    setObjectName(QStringLiteral("categoryCount"));
    setProperty("look", QStringLiteral("caption"));
    setText(CategoriesScreen::countText(_n));
  }

protected:
  // The words are made from a number, so the number is kept and the text built anew in the new
  // language. The event still goes on to QLabel, which has its own work to do on a change.
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::LanguageChange) setText(CategoriesScreen::countText(_n));
    QLabel::changeEvent(e);
  }

private:
  qint64 _n;
};
}  // namespace

const QList<FieldSpec>& CategoriesScreen::fields() {
  // Built at the first call and kept until the program ends, so the reference handed out stays
  // valid and both sheets share one list.
  static const QList<FieldSpec> list{
      {QStringLiteral("name"), QStringLiteral("Category name"), QStringLiteral("tag"), true, FieldSpec::Text, 120, 1,
       false, false},
      {QStringLiteral("description"), QStringLiteral("Description"), QStringLiteral("note_edit"), false,
       FieldSpec::Text, 255, 2, false, false}};
  return list;
}

bool CategoriesScreen::mayAdd() { return Session::instance().can(QStringLiteral("categories.add")); }

bool CategoriesScreen::mayChange() {
  // Either right is enough to let a row open.
  return Session::instance().canAny({QStringLiteral("categories.edit"), QStringLiteral("categories.delete")});
}

QString CategoriesScreen::countText(qint64 n) {
  // Only exactly 1 takes the singular, so 0 gives "0 medicines". The leading :: is needed: a plain
  // tr in here would find the static one inherited from QWidget.
  return n == 1 ? ::tr("1 medicine") : ::tr("{n} medicines", {{"n", n}});
}

CategoriesScreen::CategoriesScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("categoriesScreen"));
  setProperty("look", QStringLiteral("surface"));
  setAttribute(Qt::WA_StyledBackground);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  auto* bar = new StockPageBar(QStringLiteral("Categories"));
  page->addWidget(bar);
  const bool add = mayAdd();
  if (add) {
    _addWide = new WebButton(QStringLiteral("Add category"), QStringLiteral("plus"), WebButtonKind::primary,
                             [this] { addCategory(); });
    _addWide->setObjectName(QStringLiteral("addCategory"));
    bar->addAction(_addWide);
    // Given the page as parent but put in no layout, so it lies over the list; the list's larger
    // bottom margin leaves room for it.
    _addNarrow = new FloatingButton(QStringLiteral("Category"), QStringLiteral("plus"), this);
    _addNarrow->setObjectName(QStringLiteral("addCategoryFab"));
    connect(_addNarrow, &QPushButton::clicked, this, [this] { addCategory(); });
  }
  _list = new LiveList([] { return ApiClient::instance().get(QStringLiteral("/categories")); },
                       [this](const Row& r) { return row(r); }, QStringLiteral("tag"),
                       QStringLiteral("No categories yet"),
                       add ? QStringLiteral("Group your medicines, for example Tablets, Syrups or Injections.") : QString(),
                       QMargins(12, 12, 12, add ? FloatingButton::listEnd() : 12));
  _list->setObjectName(QStringLiteral("categoryList"));
  page->addWidget(_list, 1);
  auto* watch = new WideWatch(this, [this](bool wide) {
    // Both pointers stay null without the right to add, so each is tested before use.
    if (_addWide) _addWide->setVisible(wide);
    if (_addNarrow) _addNarrow->setVisible(!wide);
  });
  watch->check();
}

QWidget* CategoriesScreen::row(const Row& c) {
  const bool catalog = asBool(c.value(QStringLiteral("catalog")));
  // Decides the chevron and the tap together, so a row never looks as if it opens when it does
  // not.
  const bool opens = mayChange() && !catalog;
  auto* card = new AppCard();
  card->setObjectName(QStringLiteral("categoryRow"));
  auto* body = new QWidget();
  auto* line = new QHBoxLayout(body);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(AppTheme::spaceM);
  line->addWidget(new IconBadge(QStringLiteral("tag"), Tone::ok), 0, Qt::AlignVCenter);
  const QString description =
      catalog ? QStringLiteral("Shared list") : asStr(c.value(QStringLiteral("description"))).trimmed();
  auto* text = new TwoLine(asStr(c.value(QStringLiteral("name"))), description,
                           new CountLabel(asInt(c.value(QStringLiteral("medicines")))));
  line->addWidget(text, 1);
  if (opens) {
    auto* chevron = new QLabel();
    chevron->setObjectName(QStringLiteral("chevron"));
    chevron->setPixmap(AppIcons::pixmap(QStringLiteral("chevron_right"), AppTheme::color(AppTheme::hint), 20));
    line->addWidget(chevron, 0, Qt::AlignVCenter);
    // The row is captured by value, because the tap comes long after this call has returned.
    card->setOnTap([this, c] { editCategory(c); });
  }
  card->setChild(body);
  return card;
}

void CategoriesScreen::addCategory() {
  editRecordSheet(this, QStringLiteral("/categories"), fields(), QStringLiteral("New category"));
}

void CategoriesScreen::editCategory(const Row& category) {
  editRecordSheet(this, QStringLiteral("/categories"), fields(), QStringLiteral("Edit category"), category,
                  QString::fromLatin1(kDeleteMessage));
}
