#include "screens/account/register_screen.h"

#include <QVBoxLayout>

#include "screens/root/navigator.h"
#include "screens/account/account_page.h"

RegisterScreen::RegisterScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("registerScreen"));
  auto* page = new AccountPage(600, QStringLiteral("Create a shop account"), QString(), {});
  connect(page, &AccountPage::back, this, [this] {
    if (Navigator* nav = Navigator::of(this)) nav->pop();
  });
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(page);
}
