/*
 * Lays out the desktop bar as one row and fills its texts from the session. The constructor builds
 * the widgets once; refresh() then writes everything that can change: shop, user line, visibility
 * of the two sale buttons and their translated texts. It runs again on a session change, a
 * language change, a new parent and each show. Both sale buttons go through the ShellNav found
 * from the header, so they are hidden where there is none.
 */
#include "screens/shell/desktop_header.h"

#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/fmt.h"
#include "core/lang.h"
#include "screens/shell/shell_nav.h"
#include "screens/shell/user_menu.h"
#include "selling/pos_full_screen.h"
#include "services/session.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }

// A button laid out from its own labels (icon, text, key hint), sized by them.
class HintButton : public QPushButton {
public:
  // The labels are the button's real content and the inherited button text stays empty, so the
  // style draws no second caption beneath them.
  HintButton(const QString& icon, const QString& hint) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(6);
    _icon = new QLabel();
    _icon->setPixmap(AppIcons::pixmap(icon, AppTheme::color(AppTheme::amberInk), 18));
    _text = new QLabel();
    _text->setTextFormat(Qt::PlainText);
    QFont f = _text->font();
    f.setWeight(QFont::Bold);
    _text->setFont(f);
    _hint = new QLabel(hint);
    _hint->setTextFormat(Qt::PlainText);
    QFont hf = _hint->font();
    hf.setPixelSize(AppTheme::fontCaption);
    _hint->setFont(hf);
    // Clicks must fall through the labels to the button under them. The palette is set on each
    // label so that all three share the amber ink.
    for (QLabel* l : {_icon, _text, _hint}) {
      l->setAttribute(Qt::WA_TransparentForMouseEvents);
      QPalette p = l->palette();
      p.setColor(QPalette::WindowText, AppTheme::color(AppTheme::amberInk));
      l->setPalette(p);
      row->addWidget(l);
    }
  }
  // With no button text of its own, the button needs its accessible name set here. A translated
  // label can change the width, so the row is told to measure again.
  void setLabel(const QString& text) {
    _text->setText(text);
    setAccessibleName(text);
    updateGeometry();
  }
  QString label() const { return _text->text(); }
  // QPushButton measures its own text and icon, which are empty here, so the size comes from the
  // inner layout, at least 40 high.
  QSize sizeHint() const override { return layout()->sizeHint().expandedTo(QSize(0, 40)); }
  QSize minimumSizeHint() const override { return sizeHint(); }

private:
  QLabel* _icon;
  QLabel* _text;
  QLabel* _hint;
};
}  // namespace

// Only one leading zero is cut, so "05 Jan 2026" becomes "5 Jan 2026" while "15 Jan 2026" stays as
// it is.
QString headerDate(const QDate& day) {
  QString date = Fmt::date(Fmt::ymd(day));
  if (date.startsWith(QLatin1Char('0'))) date.remove(0, 1);
  // The day's name and the date's month read in the user's language.
  return ::tr(Fmt::weekday(day.dayOfWeek())) + S(", ") + date;
}

DesktopHeader::DesktopHeader(QWidget* parent) : QWidget(parent) {
  setObjectName(S("desktopHeader"));
  setAttribute(Qt::WA_StyledBackground, false);
  // 56 less the 8 pixel margins above and below leaves exactly the 40 that the sale buttons need.
  setFixedHeight(56);
  _row = new QHBoxLayout(this);
  _row->setContentsMargins(AppTheme::spaceL, 8, AppTheme::spaceL, 8);
  _row->setSpacing(10);

  auto* who = new QVBoxLayout();
  who->setSpacing(0);
  _shop = new ElideLabel();
  _shop->setObjectName(S("headerShop"));
  QFont sf = _shop->font();
  sf.setPixelSize(15);
  sf.setWeight(QFont::Bold);
  _shop->setFont(sf);
  _who = new ElideLabel();
  _who->setObjectName(S("headerWho"));
  _who->setProperty("look", S("muted"));
  who->addWidget(_shop);
  who->addWidget(_who);
  // The stretch of 1 gives the names all spare width and keeps the controls at the right end.
  _row->addLayout(who, 1);

  _sync = new SyncChip();
  _row->addWidget(_sync);

  _fullScreen = new QPushButton();
  _fullScreen->setObjectName(S("fullScreenSaleButton"));
  _fullScreen->setProperty("web", true);
  _fullScreen->setIcon(AppIcons::icon(S("fullscreen"), AppTheme::color(AppTheme::chipInk), AppTheme::color(AppTheme::hint), 18));
  _fullScreen->setFixedSize(40, 40);
  connect(_fullScreen, &QPushButton::clicked, this, [this] {
    // The sale page is opened first. The check before toggle() matters because a second toggle
    // would end a full screen that is already on.
    if (ShellNav* nav = ShellNav::of(this)) {
      nav->goTo(S("sell"));
      if (!PosFullScreen::active()) PosFullScreen::toggle();
    }
  });
  _row->addWidget(_fullScreen);

  auto* newSale = new HintButton(S("plus"), S("F2"));
  _newSale = newSale;
  _newSale->setObjectName(S("newSaleButton"));
  amberButtonStyle(_newSale, QSize(0, 40));
  connect(_newSale, &QPushButton::clicked, this, [this] {
    if (ShellNav* nav = ShellNav::of(this)) nav->goTo(S("sell"));
  });
  _row->addWidget(_newSale);

  auto* divider = new QFrame();
  divider->setObjectName(S("headerDivider"));
  divider->setFixedSize(1, 28);
  divider->setStyleSheet(S("background: %1;").arg(AppTheme::color(AppTheme::border).name()));
  _row->addWidget(divider);

  _user = new UserMenuButton(true);
  _row->addWidget(_user);

  connect(&Session::instance(), &Session::changed, this, &DesktopHeader::refresh);
  // Must stay last: refresh() writes to the labels and buttons created above.
  refresh();
}

// The header drops the bell it held, and a null bell just empties the place. The position is
// counted from the sync chip: names at 0, chip at 1, so the bell goes in at 2, even while the old
// one still waits for its deferred deletion.
void DesktopHeader::setBell(QWidget* bell) {
  if (_bell) _bell->deleteLater();
  _bell = bell;
  if (bell) _row->insertWidget(_row->indexOf(_sync) + 1, bell);
}

QString DesktopHeader::shopText() const { return _shop->text(); }

QSize DesktopHeader::sizeHint() const { return QSize(QWidget::sizeHint().width(), 56); }

void DesktopHeader::refresh() {
  const Session& s = Session::instance();
  _shop->setText(s.shopName());
  _who->setText(s.userName() + QStringLiteral(" · ") + roleLabel(s.role()) + QStringLiteral(" · ") + headerDate(Clock::now().date()));
  // Both the sales right and a surrounding shell are needed. While the header is being built
  // without a shell above it, the buttons stay hidden until a later refresh.
  const bool sells = s.can(S("sales")) && ShellNav::of(this);
  _fullScreen->setVisible(sells);
  _newSale->setVisible(sells);
  _fullScreen->setToolTip(tr("Full screen sale"));
  _fullScreen->setAccessibleName(tr("Full screen sale"));
  // The cast holds because the constructor only ever stores a HintButton in _newSale.
  static_cast<HintButton*>(_newSale)->setLabel(tr("New Sale"));
}

// ParentChange reaches only the widget that is moved itself; Show also covers a header whose
// ancestor was put into the shell later.
bool DesktopHeader::event(QEvent* e) {
  // Whether the header sits in the shell is known once it has its parents.
  if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show) refresh();
  return QWidget::event(e);
}

void DesktopHeader::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) refresh();
  QWidget::changeEvent(e);
}

void DesktopHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), AppTheme::color(AppTheme::white));
  // The bottom border is the last pixel row, y = 55 at the fixed height.
  p.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::color(AppTheme::border));
}
