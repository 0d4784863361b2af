#include "screens/shell/home_shell.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/session.h"
#include "widgets/layout/screen_kit.h"
#include "widgets/theme/app_theme.h"
#include "widgets/theme/brand_mark.h"
#include "widgets/buttons/lang_toggle.h"

HomeShell::HomeShell(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("homeShell"));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  // The dark bar carries the controls of the side menu that the shell grows into.
  auto* bar = new QFrame();
  bar->setObjectName(QStringLiteral("shellBar"));
  bar->setStyleSheet(QStringLiteral("#shellBar { background: %1; }").arg(QColor::fromRgba(AppTheme::deepestGreen).name()));
  auto* top = new QHBoxLayout(bar);
  top->setContentsMargins(16, 10, 16, 10);
  _userLine = new QLabel();
  _userLine->setObjectName(QStringLiteral("shellSignedInAs"));
  _userLine->setTextFormat(Qt::PlainText);
  QPalette wp = _userLine->palette();
  wp.setColor(QPalette::WindowText, Qt::white);
  _userLine->setPalette(wp);
  top->addWidget(_userLine);
  top->addStretch();
  _lang = new LangToggle();
  _lang->setObjectName(QStringLiteral("langToggle"));
  top->addWidget(_lang);
  _signOut = new QPushButton();
  _signOut->setObjectName(QStringLiteral("signOutButton"));
  top->addWidget(_signOut);
  lay->addWidget(bar);
  _shop = new QLabel();
  _shop->setObjectName(QStringLiteral("shellShopName"));
  _shop->setTextFormat(Qt::PlainText);
  scaleFont(_shop, 1.5, QFont::Bold);
  _user = new QLabel();
  _user->setObjectName(QStringLiteral("shellUserName"));
  _user->setTextFormat(Qt::PlainText);
  lay->addSpacing(24);
  lay->addWidget(new BrandMark(48), 0, Qt::AlignHCenter);
  lay->addSpacing(12);
  lay->addWidget(_shop, 0, Qt::AlignHCenter);
  lay->addWidget(_user, 0, Qt::AlignHCenter);
  lay->addStretch();
  connect(_signOut, &QPushButton::clicked, this, [] { Session::instance().signOut(); });
  connect(&Session::instance(), &Session::changed, this, &HomeShell::refresh);
  retranslate();
}

QString HomeShell::userText() const { return _user->text(); }
QString HomeShell::shopText() const { return _shop->text(); }

void HomeShell::refresh() {
  const Session& s = Session::instance();
  _shop->setText(s.shopName());
  _user->setText(s.userName());
  const QString role = s.role();
  const QString roleText = role == QLatin1String("manager") ? tr("Manager")
                           : role == QLatin1String("cashier") ? tr("Cashier") : tr("Owner");
  _userLine->setText(tr("Signed in as") + QStringLiteral(" ") + s.userName() + QStringLiteral(" (") + roleText +
                     QStringLiteral(")"));
}

void HomeShell::retranslate() {
  _signOut->setText(tr("Log out"));
  refresh();
}

void HomeShell::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
