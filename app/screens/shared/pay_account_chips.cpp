#include "screens/shared/pay_account_chips.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/data_bus.h"
#include "core/delays.h"
#include "core/fmt.h"
#include "core/futures.h"
#include "core/lang.h"
#include "screens/shared/account_names.h"
#include "screens/shared/money_account_field.h"
#include "services/session.h"
#include "widgets/layout/flow_layout.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }
const QString kCash = S("1001");
}  // namespace

PayAccountChips::PayAccountChips(const QString& selectedCode, OnPick onPick, const QString& label, QWidget* parent)
    : QWidget(parent), _selected(selectedCode), _onPick(std::move(onPick)), _labelText(label) {
  setObjectName(S("payAccountChips"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppTheme::spaceS);
  _label = new QLabel(this);
  _label->setObjectName(S("payAccountLabel"));
  _label->setTextFormat(Qt::PlainText);
  _label->setProperty("look", S("muted"));
  QFont f = _label->font();
  f.setWeight(QFont::DemiBold);
  _label->setFont(f);
  layout->addWidget(_label);
  _chipBox = new QWidget(this);
  _chipBox->setObjectName(S("payAccountChipBox"));
  _flow = new FlowLayout(_chipBox, 6, 6);
  layout->addWidget(_chipBox);
  _wait = new QLabel(this);
  _wait->setObjectName(S("payAccountWait"));
  _wait->setTextFormat(Qt::PlainText);
  _wait->setWordWrap(true);
  _wait->setProperty("look", S("muted"));
  _wait->hide();
  layout->addWidget(_wait);
  // The list is mostly in before the sheet has painted: only a wait that lasts is told.
  QTimer::singleShot(Delays::scaled(300), this, [this] {
    if (!_settled) _wait->show();
  });
  rebuild();
  retranslate();
  load();
  // A hidden row asks again once it is shown; bumps that come in a burst make one request.
  DataBus::instance().listen(
      [this] {
        if (!isVisible() || _loadQueued) return;
        _loadQueued = true;
        QTimer::singleShot(0, this, [this] {
          _loadQueued = false;
          if (isVisible()) load();
        });
      },
      this);
}

void PayAccountChips::load() {
  _loadedAt = DataBus::instance().count();
  Futures::whenDone(MoneyAccountField::_load(), this, [this](QFuture<QVariantList> f) {
    QVariantList accounts;
    try {
      if (f.resultCount() > 0) accounts = f.result();
    } catch (...) {
    }
    take(accounts);
  });
}

void PayAccountChips::take(const QVariantList& accounts) {
  auto codes = [](const QVariantList& list) {
    QStringList out;
    for (const QVariant& v : list) out << asStr(asMap(v).value(S("code")));
    return out;
  };
  // The same accounts with new balances keep their chips, and with them the focus and the mark.
  const bool same = !accounts.isEmpty() && codes(accounts) == codes(_accounts);
  _accounts = accounts;
  _loaded = true;
  if (!same) rebuild();
  retranslate();
  ensure();
}

void PayAccountChips::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (_loadedAt != DataBus::instance().count()) load();
}

QString PayAccountChips::methodFor(const Row& account) {
  if (asStr(account.value(S("code"))) == kCash) return S("cash");
  const QString name = asStr(account.value(S("name"))).toLower();
  if (name.contains(S("jazz"))) return S("jazzcash");
  if (name.contains(S("easypaisa")) || name.contains(S("easy paisa"))) return S("easypaisa");
  if (name.contains(S("cheque")) || name.contains(S("check"))) return S("cheque");
  return S("bank");
}

QVariantList PayAccountChips::fallbackAccounts() {
  return {QVariantMap{{S("code"), kCash}, {S("name"), S("Cash in Hand")}},
          QVariantMap{{S("code"), S("1002")}, {S("name"), S("Bank and Wallets")}}};
}

QVariantList PayAccountChips::shownAccounts() const { return _accounts.isEmpty() ? fallbackAccounts() : _accounts; }

void PayAccountChips::setSelectedCode(const QString& code) {
  if (code == _selected) return;
  _selected = code;
  mark();
  ensure();
}

void PayAccountChips::rebuild() {
  // The old chips leave the row at once, so the stand-ins never show beside the loaded list.
  for (QPushButton* chip : _chips) {
    _flow->removeWidget(chip);
    chip->hide();
    chip->deleteLater();
  }
  _chips.clear();
  const QVariantList accounts = shownAccounts();
  for (const QVariant& v : accounts) {
    const Row account = asMap(v);
    auto* chip = new QPushButton(_chipBox);
    chip->setObjectName(S("payAccount_") + asStr(account.value(S("code"))));
    chip->setProperty("kind", S("chip"));
    chip->setProperty("code", account.value(S("code")));
    chip->setCheckable(true);
    chip->setAutoDefault(false);
    chip->setCursor(Qt::PointingHandCursor);
    const QString method = methodFor(account);
    const QString icon = method == QLatin1String("cash") ? S("cash") : method == QLatin1String("bank") ? S("bank") : S("wallet");
    chip->setIcon(AppIcons::icon(icon, AppTheme::color(AppTheme::chipInk), AppTheme::color(AppTheme::hint), 16));
    connect(chip, &QPushButton::clicked, this, [this, account] {
      const QString code = asStr(account.value(S("code")));
      _selected = code;
      mark();  // a tap on the chosen chip would otherwise clear its mark
      if (_onPick) _onPick(code, methodFor(account));
      _asking = false;
      _wait->hide();
      settle();
    });
    _flow->addWidget(chip);
    _chips.append(chip);
  }
  // A row already shown would show its new chips only on the next turn of the event loop; in
  // between, the page around it is sized without them, and showing them then squeezes the
  // things above (the bill's lines) for a frame.
  if (_chipBox->isVisible())
    for (QPushButton* chip : _chips) chip->show();
  mark();
}

void PayAccountChips::mark() {
  const QString want = _selected.isEmpty() ? kCash : _selected;
  for (QPushButton* chip : _chips) chip->setChecked(chip->property("code").toString() == want);
}

void PayAccountChips::retranslate() {
  _label->setText(::tr(_labelText));
  _wait->setText(::tr(_asking ? S("Choose an account") : S("Loading accounts...")));
  const QVariantList accounts = shownAccounts();
  const QString cur = Session::instance().currency();
  for (int i = 0; i < _chips.size() && i < accounts.size(); ++i) {
    const Row account = asMap(accounts[i]);
    QString text = accountName(account);
    const QVariant balance = account.value(S("balance"));
    if (balance.isValid() && !balance.isNull()) text += S("  ") + cur + QLatin1Char(' ') + Fmt::number(asNum(balance));
    _chips[i]->setText(text);
  }
}

void PayAccountChips::ensure() {
  // Before the first load ends the chips are stand-ins: nothing is chosen from them.
  if (!_loaded) return;
  // A list that could not be had leaves the stand-ins, of which none is told.
  if (_accounts.isEmpty()) {
    settle();
    return;
  }
  for (const QVariant& v : _accounts)
    if (asStr(asMap(v).value(S("code"))) == _selected) {
      settle();
      return;
    }
  Row chosen = asMap(_accounts.first());
  for (const QVariant& v : _accounts)
    if (asStr(asMap(v).value(S("code"))) == kCash) {
      chosen = asMap(v);
      break;
    }
  // The owner hears of it once the current frame is done, never from inside its own rebuild; a
  // chip taken in between stands.
  QTimer::singleShot(0, this, [this, chosen, was = _selected] {
    if (_selected == was) {
      const QString code = asStr(chosen.value(S("code")));
      _selected = code;
      mark();
      if (_onPick) _onPick(code, methodFor(chosen));
    }
    settle();
  });
}

void PayAccountChips::settle() {
  if (_settled) return;
  _settled = true;
  if (!_asking) _wait->hide();
  emit choiceSettled();
}

void PayAccountChips::askForChoice() {
  _asking = true;
  retranslate();
  _wait->show();
}

void PayAccountChips::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}
