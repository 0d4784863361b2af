/*
 * A settings card that loads the shop's low stock level with its medicine counts and lets a user
 * with the right change it. _load() fills _info, and refresh() works out the whole card from
 * _info, the typed text, the chosen scope, the busy flag and the user's right; the handlers change
 * one of these and call it. A save sends the level, stores it in the session's settings, syncs if
 * the shop is online, and then loads again so that the card shows the new counts.
 */
#include "screens/settings/low_stock_level.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/api_exception.h"
#include "core/futures.h"
#include "core/lang.h"
#include "services/api_client.h"
#include "services/session.h"
#include "sync/sync_service.h"
#include "widgets/forms/number_input.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/field_box.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }
// The same limit is written out in the message in levelRule(); the two must change together.
constexpr qint64 kMaxLevel = 100000;

// One medicine reads in the singular, in both languages.
QString countsText(qint64 on, qint64 level, qint64 own) {
  // Each of the two counts picks its own wording: on = 1 and own = 3 gives "1 medicine uses
  // {level}; 3 have their own level." A count of 0 takes the plural.
  const char* text = on == 1 ? (own == 1 ? "1 medicine uses {level}; 1 has its own level."
                                         : "1 medicine uses {level}; {own} have their own level.")
                             : (own == 1 ? "{on} medicines use {level}; 1 has its own level."
                                         : "{on} medicines use {level}; {own} have their own level.");
  return ::tr(S(text), {{S("on"), on}, {S("level"), level}, {S("own"), own}});
}

QLabel* muted(const QString& name) {
  auto* l = new QLabel();
  l->setObjectName(name);
  l->setProperty("look", S("muted"));
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  return l;
}
}  // namespace

LowStockLevel::LowStockLevel(QWidget* parent) : AppCard(nullptr, parent) {
  setObjectName(S("lowStockLevel"));
  setPadding(QMargins(16, 16, 16, 16));
  auto* body = new QWidget();
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(AppTheme::spaceM);
  auto* head = new QHBoxLayout();
  head->setSpacing(AppTheme::spaceM);
  head->addWidget(new IconBadge(S("warning"), Tone::warn, 36), 0, Qt::AlignTop);
  _lead = muted(S("lowStockLead"));
  head->addWidget(_lead, 1);
  col->addLayout(head);
  _loading = new QProgressBar();
  _loading->setObjectName(S("lowStockLoading"));
  // An empty range makes Qt draw a moving bar with no percentage, as the length of the load is not
  // known.
  _loading->setRange(0, 0);
  _loading->setTextVisible(false);
  _loading->setFixedHeight(4);
  col->addWidget(_loading);

  _content = new QWidget();
  auto* c = new QVBoxLayout(_content);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(AppTheme::spaceM);
  _level = new QLineEdit();
  _level->setObjectName(S("lowStockField"));
  _level->setPlaceholderText(S("10"));
  // The field gets the same rule that typedLevel() reads with, so what it complains about and what
  // can be saved agree.
  NumberInput::attach(_level, levelRule());
  _level->setInputMethodHints(Qt::ImhDigitsOnly);
  _levelBox = new FieldBox(S("Show low stock at or below"), _level);
  _levelBox->setHint(S("Units left. A medicine can still have its own level on its page."));
  _levelBox->setMaximumWidth(280);
  // Beside a stretch, not aligned: an aligned box would be given the height its hint needs at the
  // column's width, one line short at its own, and the field would lose the bottom of its digits.
  auto* levelRow = new QHBoxLayout();
  levelRow->setContentsMargins(0, 0, 0, 0);
  levelRow->addWidget(_levelBox, 1);
  levelRow->addStretch(0);
  c->addLayout(levelRow);
  _counts = muted(S("lowStockCounts"));
  c->addWidget(_counts);
  _choices = new QWidget();
  auto* ch = new QVBoxLayout(_choices);
  ch->setContentsMargins(0, 0, 0, 0);
  ch->setSpacing(AppTheme::spaceXs);
  _onDefault = new QRadioButton();
  _onDefault->setObjectName(S("scopeDefault"));
  _all = new QRadioButton();
  _all->setObjectName(S("scopeAll"));
  ch->addWidget(_onDefault);
  ch->addWidget(_all);
  // clicked, unlike toggled, is not sent when code calls setChecked(), so refresh() can set both
  // buttons without calling itself again.
  connect(_onDefault, &QRadioButton::clicked, this, [this] {
    _scope = S("default");
    refresh();
  });
  connect(_all, &QRadioButton::clicked, this, [this] {
    _scope = S("all");
    refresh();
  });
  c->addWidget(_choices);
  _save = new BusyButton(S("Save"), [this] { _save_(); }, S("check"));
  _save->setObjectName(S("lowStockSave"));
  c->addWidget(_save, 0, Qt::AlignLeft);
  _rightNote = muted(S("lowStockRightNote"));
  c->addWidget(_rightNote);
  col->addWidget(_content);
  setChild(body);
  // textChanged is also sent for text set by code, so filling the field in _load() already runs
  // refresh().
  connect(_level, &QLineEdit::textChanged, this, [this] { refresh(); });
  connect(&Session::instance(), &Session::changed, this, [this] { refresh(); });
  // With nothing loaded yet this shows the bar and hides the content, until _load() brings the
  // answer.
  refresh();
  _load();
}

NumberRule LowStockLevel::levelRule() {
  NumberRule rule;
  rule.whole = true;
  rule.largest = double(kMaxLevel);
  // Three ways of being wrong share one message, which names the whole accepted range.
  rule.notNumber = rule.belowZero = rule.tooLarge = S("Enter a number from 0 to 100000");
  return rule;
}

std::optional<qint64> LowStockLevel::typedLevel() const {
  // An empty field means no level, not 0, so clearing it cannot store a level of 0.
  if (_level->text().trimmed().isEmpty()) return std::nullopt;
  const std::optional<double> v = levelRule().read(_level->text());
  // The rule admits whole numbers up to 100000, so the conversion from double loses nothing.
  return v ? std::optional<qint64>(qint64(*v)) : std::nullopt;
}

// Returns a future so that a save can wait for the reload. Errors are caught inside, so a failed
// reload ends that wait normally and leaves the earlier _info in place.
QFuture<void> LowStockLevel::_load() {
  QPointer<LowStockLevel> self(this);
  return Futures::whenDone(ApiClient::instance().get(S("/medicines/reorder")), this, [self](QFuture<QVariant> f) {
    if (!self) return;
    try {
      Futures::rethrow(f);
      if (f.isCanceled() || f.resultCount() == 0) return;
      // Set before the field is filled, because setText() can run refresh() at once and that reads
      // _info.
      self->_info = asMap(f.result());
      self->_level->setText(QString::number(asInt(self->_info->value(S("level")))));
    } catch (...) {
      // The bar stays until a later load succeeds.
    }
    // Needed even after setText(): no signal is sent when the text stays the same, and none after
    // a failure.
    self->refresh();
  });
}

void LowStockLevel::refresh() {
  _lead->setText(::tr(S("One level for every medicine, so you do not set each one")));
  _loading->setVisible(!_info);
  _content->setVisible(_info.has_value());
  const bool canEdit = Session::instance().can(S("medicines.edit"));
  // Read-only, not disabled, while saving: a disabled field would hand the focus on down the
  // page (to "Sign out"), and the page would scroll to it.
  _level->setEnabled(canEdit);
  _level->setReadOnly(_busy);
  // What is wrong with the level typed is told under it by its number rule.
  const std::optional<qint64> level = typedLevel();
  // Everything below reads _info, which is empty until the first load succeeds.
  if (!_info) return;
  const qint64 loaded = asInt(_info->value(S("level")));
  const qint64 on = asInt(_info->value(S("on_level")));
  const qint64 all = asInt(_info->value(S("medicines")));
  _counts->setText(countsText(on, loaded, asInt(_info->value(S("own_level")))));
  _onDefault->setText(on == 1 ? ::tr(S("Change the 1 medicine on {old}, keep the ones with their own level"),
                                     {{S("old"), loaded}})
                              : ::tr(S("Change the {n} medicines on {old}, keep the ones with their own level"),
                                     {{S("n"), on}, {S("old"), loaded}}));
  _all->setText(all == 1 ? ::tr(S("Set it for the 1 medicine")) : ::tr(S("Set it for all {n} medicines"), {{S("n"), all}}));
  // _scope decides, and the buttons follow it. Qt ignores unchecking the checked button of an
  // exclusive pair, so the switch is made by checking the other one; that is why both are set.
  _onDefault->setChecked(_scope == QLatin1String("default"));
  _all->setChecked(_scope == QLatin1String("all"));
  // With 10 loaded, typing 15 brings up the two choices; typing 10 again or emptying the field
  // hides them.
  _choices->setVisible(canEdit && level && *level != loaded);
  _save->setVisible(canEdit);
  _save->setBusy(_busy);
  // With 10 loaded, 15 can be saved in either scope, while 10 with the "default" scope would
  // change nothing and is refused. An empty or invalid field gives no level and is refused too.
  _save->setEnabled(!_busy && level && !(*level == loaded && _scope == QLatin1String("default")));
  _rightNote->setText(::tr(S("You need the right to edit medicines to change this.")));
  _rightNote->setVisible(!canEdit);
}

void LowStockLevel::changeEvent(QEvent* e) {
  // The texts that refresh() sets are finished translations, so they are made again in the new
  // language.
  if (e->type() == QEvent::LanguageChange) refresh();
  AppCard::changeEvent(e);
}

void LowStockLevel::_save_() {
  const std::optional<qint64> level = typedLevel();
  // Checked here as well as on the button, so a second call during a save sends nothing.
  if (!level || _busy) return;
  // The save button is disabled while saving and once the level is stored: the focus waits in
  // the field instead, where the next change is typed.
  if (_save->hasFocus()) _level->setFocus(Qt::OtherFocusReason);
  _busy = true;
  refresh();
  const qint64 lv = *level;
  const QVariantMap body{{S("level"), lv}, {S("scope"), _scope}};
  // Read once, so the address used and the later decision to sync agree even if the mode changes
  // meanwhile.
  const bool online = Session::instance().isOnlineMode();
  QPointer<LowStockLevel> self(this);
  QFuture<qint64> applied =
      ApiClient::instance()
          .put(online ? S("/shop/reorder") : S("/medicines/reorder"), body)
          .then(this,
                [online, lv](const QVariant& reply) {
                  const qint64 changed = asInt(asMap(reply).value(S("changed")));
                  // Runs after the service has accepted the level, so a refused change leaves the
                  // stored setting as it was.
                  QFuture<void> stored = Session::instance().saveSettings({{S("reorder_default"), QString::number(lv)}});
                  if (online) {
                    // The pull brings what the service changed; its own failures are the sync's.
                    stored = stored
                                 .then(&Session::instance(),
                                       [] {
                                         // The empty callback lets this future end normally even
                                         // if the sync failed; otherwise the save itself would be
                                         // reported as failed.
                                         return Futures::whenDone(SyncService::instance().sync(),
                                                                  &SyncService::instance(), [](QFuture<void>) {});
                                       })
                                 .unwrap();
                  }
                  // Carries the number of changed medicines past the storing and the sync, so the
                  // toast waits for both.
                  return stored.then([changed] { return changed; });
                })
          .unwrap();
  applied
      .then(this,
            [self, lv](qint64 changed) {
              // Both returns must have the same type, so a page that has gone gives back a
              // finished future.
              if (!self) return QFuture<void>(Futures::done());
              showToast(self, changed == 1
                                  ? ::tr(S("Low stock level is now {level}; 1 medicine updated"), {{S("level"), lv}})
                                  : ::tr(S("Low stock level is now {level}; {n} medicines updated"),
                                         {{S("level"), lv}, {S("n"), changed}}));
              // Returning the reload keeps the card busy until the new level and counts are in, so
              // Save is not judged against the old ones.
              return self->_load();
            })
      .unwrap()
      .then(this,
            [self] {
              if (!self) return;
              self->_busy = false;
              self->refresh();
            })
      .onFailed(this,
                [self](const ApiException& e) {
                  // An exception from any step above skips the remaining steps and lands here if
                  // it is an ApiException; the handler below is then not run.
                  if (!self) return;
                  showToast(self,
                            e.code() == QLatin1String("network")
                                ? ::tr(S("Connect to the internet to change the low stock level of an Online shop."))
                                : ::tr(e.message()),
                            true);
                  self->_busy = false;
                  self->refresh();
                })
      .onFailed(this, [self] {
        // Takes exceptions of other types, which would otherwise leave the card busy and its field
        // read-only.
        if (!self) return;
        self->_busy = false;
        self->refresh();
      });
}
