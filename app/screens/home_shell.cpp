/*
 * Shows the shop and the signed-in user below a top row with the language toggle and the sign-out
 * button. Both names come from the shared Session, whose changed signal runs refresh(). A language
 * change runs retranslate(), which ends in refresh() as well.
 */
#include "screens/home_shell.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/session.h"
#include "widgets/brand_mark.h"
#include "widgets/lang_toggle.h"

HomeShell::HomeShell(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("homeShell"));
  auto* lay = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  top->addWidget(new BrandMark(36));
  top->addStretch();
  _lang = new LangToggle();
  _lang->setObjectName(QStringLiteral("langToggle"));
  top->addWidget(_lang);
  _signOut = new QPushButton();
  _signOut->setObjectName(QStringLiteral("signOutButton"));
  top->addWidget(_signOut);
  lay->addLayout(top);
  _shop = new QLabel();
  _shop->setObjectName(QStringLiteral("shellShopName"));
  _shop->setTextFormat(Qt::PlainText);
  QFont f = _shop->font();
  // Scales the inherited size, so a 10pt font becomes 15pt and the heading follows the application
  // font.
  f.setPointSizeF(f.pointSizeF() * 1.5);
  f.setBold(true);
  _shop->setFont(f);
  _user = new QLabel();
  _user->setObjectName(QStringLiteral("shellUserName"));
  _user->setTextFormat(Qt::PlainText);
  lay->addSpacing(24);
  lay->addWidget(_shop, 0, Qt::AlignHCenter);
  lay->addWidget(_user, 0, Qt::AlignHCenter);
  lay->addStretch();
  // Only the session is told; the shell does not close or switch pages itself.
  connect(_signOut, &QPushButton::clicked, this, [] { Session::instance().signOut(); });
  // With this widget as receiver, Qt drops the connection when the shell is destroyed.
  connect(&Session::instance(), &Session::changed, this, &HomeShell::refresh);
  retranslate();
}

QString HomeShell::userText() const { return _user->text(); }
QString HomeShell::shopText() const { return _shop->text(); }

void HomeShell::refresh() {
  const Session& s = Session::instance();
  _shop->setText(s.shopName());
  _user->setText(s.userName());
}

void HomeShell::retranslate() {
  _signOut->setText(tr("Log out"));
  refresh();
}

void HomeShell::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
