/*
 * Shows one batch in a sheet and sends the two corrections to it: a write-off of what is left, or
 * a newly counted quantity. Both take the same path: a dialog is built from the batch row,
 * afterDialog waits for the confirmation and hands the dialog to a step that reads its fields, and
 * send posts them. The answer travels back as a QFuture<bool>, false when cancelled or failed, and
 * the sheet closes itself on true. The dialogs and the sheet's facts work from their own copy of
 * the row, and write their texts again from it when the language changes.
 */
#include "screens/stock/batch_actions.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "core/level_words.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/forms/number_input.h"
#include "widgets/forms/enter_moves_focus.h"
#include "widgets/forms/field_error.h"
#include "widgets/forms/message_room.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/sheet_body.h"
#include "widgets/stock_kit.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/info_row.h"

namespace {

// A blank number, or one of spaces only, reads as "-", so a sentence or fact row that names the
// batch has no hole in it.
QString batchNo(const Row& b) {
  const QString no = asStr(b.value(QStringLiteral("batch_no"))).trimmed();
  return no.isEmpty() ? QStringLiteral("-") : no;
}

// The unit's name as the batch row gives it, for the questions.
QString unitWord(const Row& b) {
  // A row without a unit falls back to the translated word "units"; a given unit goes through
  // shownLevelName first.
  const QString u = asStr(b.value(QStringLiteral("unit"))).trimmed();
  return u.isEmpty() ? ::tr("units") : shownLevelName(u);
}

// The uid picks the batch and the action ends the path: uid "b7" with "adjust" gives
// /inventory/batches/b7/adjust.
QString path(const Row& b, const QString& action) {
  return QStringLiteral("/inventory/batches/") + asStr(b.value(QStringLiteral("uid"))) + QLatin1Char('/') + action;
}

// One dialog of the batch actions: the title, the grey line, what the caller adds, then Cancel
// and the confirm button.
QVBoxLayout* dialogFrame(QDialog* d, QLabel** title, QLabel** message) {
  // The title and message start empty and are handed back through the two pointers. The dialog's
  // retranslate fills them, so it can run only after this.
  d->setModal(true);
  d->setMinimumWidth(340);
  auto* column = new QVBoxLayout(d);
  column->setContentsMargins(AppTheme::spaceXl, AppTheme::spaceXl, AppTheme::spaceXl, AppTheme::spaceL);
  column->setSpacing(AppTheme::spaceM);
  *title = new QLabel(d);
  (*title)->setProperty("look", QStringLiteral("titleMedium"));
  (*title)->setWordWrap(true);
  column->addWidget(*title);
  *message = new QLabel(d);
  (*message)->setObjectName(QStringLiteral("dialogMessage"));
  (*message)->setProperty("look", QStringLiteral("muted"));
  (*message)->setWordWrap(true);
  (*message)->setTextFormat(Qt::PlainText);
  // The message is plain text because it carries the batch's own number and unit: a "<" in them
  // shows as typed instead of being read as markup.
  column->addWidget(*message);
  return column;
}

void dialogButtons(QDialog* d, QVBoxLayout* column, QPushButton* cancel, QPushButton* confirm) {
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  cancel->setObjectName(QStringLiteral("cancel"));
  cancel->setProperty("kind", QStringLiteral("text"));
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a line edit
  // would then press one of them.
  cancel->setAutoDefault(false);
  confirm->setObjectName(QStringLiteral("confirm"));
  confirm->setAutoDefault(false);
  row->addWidget(cancel);
  row->addWidget(confirm);
  column->addLayout(row);
  QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
  // accept is virtual, so for a CountDialog this click lands in CountDialog::accept and its check,
  // although the connection names QDialog.
  QObject::connect(confirm, &QPushButton::clicked, d, &QDialog::accept);
}

// A field's label above it, found again by name when the language changes.
void addLabelled(QDialog* d, QVBoxLayout* column, QLineEdit* field, const QString& name) {
  auto* label = new QLabel(d);
  label->setObjectName(name);
  label->setProperty("look", QStringLiteral("muted"));
  // The buddy ties the label to its field, so a mnemonic in the label's text would move the focus
  // there.
  label->setBuddy(field);
  auto* pair = new QVBoxLayout();
  pair->setSpacing(AppTheme::spaceXs);
  pair->addWidget(label);
  pair->addWidget(field);
  column->addLayout(pair);
}

// The labels are made without text and get it here by object name, at construction and at each
// language change. A name that is not found changes nothing.
void setLabel(QDialog* d, const QString& name, const QString& text) {
  if (auto* l = d->findChild<QLabel*>(name)) l->setText(text);
}

QLineEdit* makeNoteField(QDialog* d) {
  auto* note = new QLineEdit(d);
  note->setObjectName(QStringLiteral("note"));
  // The field itself stops at 60 characters and cuts a longer paste, so no later step measures the
  // note.
  note->setMaxLength(60);
  return note;
}

// Opens `dialog` and answers true once it was confirmed while `context` is still there, then
// runs `next` with the dialog (before it goes) and answers what that answers.
QFuture<bool> afterDialog(QDialog* dialog, QWidget* context, std::function<QFuture<bool>(QDialog*)> next) {
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> answer = promise->future();
  // Both the finished and the destroyed handler can come here, and a promise may finish only once:
  // the first answer stands and later ones are dropped.
  auto settle = [promise](bool v) {
    if (promise->future().isFinished()) return;
    promise->addResult(v);
    promise->finish();
  };
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<QWidget> screen(context);
  // The dialog goes as soon as it closes; from then on the request decides the answer.
  auto closed = std::make_shared<bool>(false);
  // Runs however the dialog finishes. Cancel, or a screen that went away while the dialog was
  // open, answers false without calling `next`, so nothing is sent.
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, screen, settle, next, closed](int result) {
    *closed = true;
    if (result != QDialog::Accepted || !screen) {
      settle(false);
      return;
    }
    // Deletion on close is deferred, so the dialog's fields can still be read during this call.
    // `next` must take what it needs now and not keep the pointer for when the reply comes.
    QFuture<bool> done = next(dialog);
    // The continuations hang on the application object, since the dialog is normally gone before
    // the reply arrives. A request that ends in an exception counts as false, so the caller still
    // gets an answer.
    done.then(QCoreApplication::instance(), [settle](bool v) { settle(v); })
        .onFailed(QCoreApplication::instance(), [settle] { settle(false); });
  });
  // Covers a dialog destroyed without finishing, for example together with its parent window; the
  // caller would otherwise wait forever. After a confirm the dialog is also destroyed while the
  // request still runs, and the flag keeps that from answering false too early.
  QObject::connect(dialog, &QObject::destroyed, [settle, closed] {
    if (!*closed) settle(false);
  });
  // open() returns at once, unlike exec(), so the caller holds the future before the person has
  // answered.
  dialog->open();
  return answer;
}

// Sends one correction; on success shows `done` while the screen is there and answers true.
QFuture<bool> send(QWidget* context, const QString& to, const Row& body, const QString& done) {
  QPointer<QWidget> screen(context);
  // An empty reply means the call failed and answers false, without the `done` toast. The toast
  // depends on the screen still being there, the answer does not: a saved correction is true even
  // when the screen has closed.
  return apiCall(context, [to, body] { return ApiClient::instance().post(to, body); })
      .then(QCoreApplication::instance(), [screen, done](std::optional<QVariant> reply) {
        if (!reply) return false;
        if (screen) showToast(screen, done);
        return true;
      });
}

}  // namespace

// --- write-off ----------------------------------------------------------------------------------

const QList<QPair<QString, QString>>& WriteOffDialog::reasons() {
  // The first of each pair is the key sent to the service, the second the English label. The list
  // is built once, so the labels stay untranslated here and are translated whenever they are
  // shown.
  static const QList<QPair<QString, QString>> list{{QStringLiteral("expired"), QStringLiteral("Expired")},
                                                   {QStringLiteral("damaged"), QStringLiteral("Damaged")},
                                                   {QStringLiteral("return"), QStringLiteral("Returned")}};
  return list;
}

// The batch's own "expired" flag picks the reason offered first: "expired" when it is set,
// otherwise "damaged".
WriteOffDialog::WriteOffDialog(const Row& batch, QWidget* parent)
    : QDialog(parent), _batch(batch),
      _reason(asBool(batch.value(QStringLiteral("expired"))) ? QStringLiteral("expired") : QStringLiteral("damaged")) {
  setObjectName(QStringLiteral("writeOffDialog"));
  QVBoxLayout* column = dialogFrame(this, &_title, &_message);
  auto* chips = new QHBoxLayout();
  chips->setSpacing(6);
  // The chips are added in the order of reasons(), and choose and retranslate match them to it by
  // index: chip 0 belongs to "expired", chip 2 to "return".
  for (const auto& r : reasons()) {
    auto* chip = new QPushButton(this);
    chip->setObjectName(QStringLiteral("reason_") + r.first);
    chip->setProperty("kind", QStringLiteral("chip"));
    chip->setCheckable(true);
    chip->setAutoDefault(false);
    const QString key = r.first;
    connect(chip, &QPushButton::clicked, this, [this, key] { choose(key); });
    chips->addWidget(chip);
    _chips << chip;
  }
  chips->addStretch(1);
  column->addLayout(chips);
  _note = makeNoteField(this);
  addLabelled(this, column, _note, QStringLiteral("noteLabel"));
  _cancel = new QPushButton(this);
  _confirm = new QPushButton(this);
  _confirm->setProperty("kind", QStringLiteral("danger"));
  dialogButtons(this, column, _cancel, _confirm);
  // Both calls go over the finished chips, and retranslate also writes to the note label and the
  // buttons, so they come last.
  choose(_reason);
  retranslate();
}

// Sets all the chips and not just the new one. A click on the chip already chosen would uncheck
// it, and this checks it again, so one reason stays chosen.
void WriteOffDialog::choose(const QString& reason) {
  _reason = reason;
  for (int i = 0; i < _chips.size(); ++i) _chips[i]->setChecked(reasons().at(i).first == _reason);
}

// Builds the question again from the stored row. With a blank unit and a blank batch number, a
// quantity of 12 reads "All 12 units left in batch - will be removed from stock."
void WriteOffDialog::retranslate() {
  _title->setText(::tr("Write off batch"));
  const QString unit = asStr(_batch.value(QStringLiteral("unit"))).trimmed();
  _message->setText(::tr("All {qty} {unit} left in batch {no} will be removed from stock.",
                         {{"qty", Fmt::qty(_batch.value(QStringLiteral("qty")))},
                          {"unit", unit.isEmpty() ? ::tr("units") : shownLevelName(unit)},
                          {"no", batchNo(_batch)}}));
  for (int i = 0; i < _chips.size(); ++i) _chips[i]->setText(::tr(reasons().at(i).second));
  setLabel(this, QStringLiteral("noteLabel"), ::tr("Note (optional)"));
  _cancel->setText(::tr("Cancel"));
  _confirm->setText(::tr("Write off"));
}

void WriteOffDialog::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QDialog::changeEvent(e);
}

// The dialog's parent is the whole window, while the toast and the request belong to the screen
// that asked.
QFuture<bool> writeOffBatch(QWidget* context, const Row& batch) {
  auto* dialog = new WriteOffDialog(batch, context ? context->window() : nullptr);
  QPointer<QWidget> screen(context);
  return afterDialog(dialog, context, [screen, batch](QDialog* d) {
    auto* w = static_cast<WriteOffDialog*>(d);
    // The body carries the reason key and the trimmed note but no quantity, since the write-off
    // takes all that is left.
    const Row body{{"reason", w->reason()}, {"note", w->noteField()->text().trimmed()}};
    return send(screen, path(batch, QStringLiteral("write-off")), body, QStringLiteral("Batch written off."));
  });
}

// --- count --------------------------------------------------------------------------------------

CountDialog::CountDialog(const Row& batch, QWidget* parent) : QDialog(parent), _batch(batch) {
  setObjectName(QStringLiteral("countDialog"));
  QVBoxLayout* column = dialogFrame(this, &_title, &_message);
  _qty = new QLineEdit(this);
  _qty->setObjectName(QStringLiteral("unitsOnShelf"));
  // Starts from the quantity in the row, so a shelf that agrees with it can be saved without
  // typing.
  _qty->setText(Fmt::qty(batch.value(QStringLiteral("qty"))));
  addLabelled(this, column, _qty, QStringLiteral("qtyLabel"));
  _error = new QLabel(this);
  _error->setObjectName(QStringLiteral("countError"));
  _error->setProperty("tone", QStringLiteral("bad"));
  _error->setTextFormat(Qt::PlainText);
  _error->setWordWrap(true);
  _error->hide();
  // The words under the count keep a room as tall as the longest the rule may say, so the note
  // and the buttons stay where they are while they come and go.
  MessageRoom* errorRoom = MessageRoom::around(_error);
  errorRoom->setRoomFor([] { return CountDialog::countRule().sayings(); });
  column->addWidget(errorRoom);
  // Empty words mean the count is fine: the line hides and the field loses its mark. Other words
  // show both together. The error label must exist before this, as the lambda writes to it.
  NumberInput::attach(_qty, countRule())->setSay([this](const QString& words) {
    _error->setText(words);
    _error->setVisible(!words.isEmpty());
    FieldError::markField(_qty, !words.isEmpty());
  });
  _note = makeNoteField(this);
  addLabelled(this, column, _note, QStringLiteral("noteLabel"));
  _cancel = new QPushButton(this);
  _confirm = new QPushButton(this);
  _confirm->setProperty("kind", QStringLiteral("primary"));
  dialogButtons(this, column, _cancel, _confirm);
  // Enter in the count goes on to the note, as on every form; Enter in the note, the last field,
  // saves.
  new EnterMovesFocus(this);
  EnterMovesFocus::setSubmits(_note);
  connect(_note, &QLineEdit::returnPressed, this, &CountDialog::accept);
  retranslate();
}

void CountDialog::retranslate() {
  _title->setText(::tr("Count stock"));
  _message->setText(::tr("How many {unit} of batch {no} are on the shelf?",
                         {{"unit", unitWord(_batch)}, {"no", batchNo(_batch)}}));
  setLabel(this, QStringLiteral("qtyLabel"), ::tr("Units on shelf"));
  setLabel(this, QStringLiteral("noteLabel"), ::tr("Note (optional)"));
  _cancel->setText(::tr("Cancel"));
  _confirm->setText(::tr("Save"));
}

// The one rule for the count: the field's check, the room kept for messages, the toast and the
// final reading each ask for it, so they agree on what counts as a number. A blank field and an
// unreadable one get the same sentence.
NumberRule CountDialog::countRule() {
  NumberRule rule;
  rule.name = QStringLiteral("Counted quantity");
  rule.required = true;
  rule.blank = rule.notNumber = QStringLiteral("Enter the units on the shelf.");
  return rule;
}

// Save and Enter in the note both end here. Only a count that passes the check reaches
// QDialog::accept, which closes the dialog and lets afterDialog go on to the request.
void CountDialog::accept() {
  NumberInput* input = NumberInput::of(_qty);
  if (input->check()) {
    QDialog::accept();
    return;
  }
  // The refusal is also said as a toast on the screen that asked, when one was given and still
  // lives, and the focus returns to the count to be corrected.
  if (_context) showToast(_context, CountDialog::countRule().judge(_qty->text()), true);
  _qty->setFocus(Qt::OtherFocusReason);
}

void CountDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  _qty->setFocus(Qt::OtherFocusReason);
  // With the old figure selected, the first digit typed replaces it instead of being added to it.
  _qty->selectAll();
}

void CountDialog::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QDialog::changeEvent(e);
}

// The toast context is set before the dialog opens, since the dialog itself knows only its parent
// window.
QFuture<bool> countBatch(QWidget* context, const Row& batch) {
  auto* dialog = new CountDialog(batch, context ? context->window() : nullptr);
  dialog->setToastContext(context);
  QPointer<QWidget> screen(context);
  return afterDialog(dialog, context, [screen, batch](QDialog* d) {
    auto* c = static_cast<CountDialog*>(d);
    // The text is read again with the same rule to get the number. If it cannot be read, nothing
    // is posted and the answer is a ready false.
    const std::optional<double> taken = CountDialog::countRule().read(c->qtyField()->text());
    if (!taken) {
      if (screen) showToast(screen, QStringLiteral("Enter the units on the shelf."), true);
      return QtFuture::makeReadyFuture(false);
    }
    const double counted = *taken;
    // Sends the counted quantity itself, not the difference: with 40 in the row and 37 on the
    // shelf, qty is 37.
    const Row body{{"qty", counted}, {"note", c->noteField()->text().trimmed()}};
    return send(screen, path(batch, QStringLiteral("adjust")), body, QStringLiteral("Stock count saved."));
  });
}

// --- the sheet ----------------------------------------------------------------------------------

BatchSheet::BatchSheet(const Row& batch, std::function<void()> onOpenMedicine, QWidget* parent)
    : QWidget(parent), _batch(batch), _onOpenMedicine(std::move(onOpenMedicine)) {
  setObjectName(QStringLiteral("batchSheet"));
  const QString name = asStr(batch.value(QStringLiteral("name"))).trimmed();
  _body = new SheetBody(name.isEmpty() ? QStringLiteral("Batch") : name);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_body);

  _card = new AppCard();
  _card->setObjectName(QStringLiteral("batchFacts"));
  auto* facts = new QWidget();
  _rows = new QVBoxLayout(facts);
  _rows->setContentsMargins(0, 0, 0, 0);
  _rows->setSpacing(AppTheme::spaceS);
  static_cast<AppCard*>(_card)->setChild(facts);
  _body->addWidget(_card);

  // Without the right to edit stock the two buttons are not made and their pointers stay null,
  // which fill has to allow for.
  if (Session::instance().can(QStringLiteral("inventory.edit"))) {
    auto* buttons = new QWidget();
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, AppTheme::spaceS, 0, 0);
    row->setSpacing(AppTheme::spaceM);
    _count = new QPushButton();
    _count->setObjectName(QStringLiteral("countBatch"));
    _writeOff = new QPushButton();
    _writeOff->setObjectName(QStringLiteral("writeOffBatch"));
    _writeOff->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::toneInk(Tone::bad).name()));
    for (QPushButton* b : {_count, _writeOff}) {
      b->setAutoDefault(false);
      b->setMinimumHeight(AppTheme::outlinedHeight);
      row->addWidget(b, 1);
    }
    connect(_count, &QPushButton::clicked, this, [this] { act(countBatch(this, _batch)); });
    connect(_writeOff, &QPushButton::clicked, this, [this] { act(writeOffBatch(this, _batch)); });
    _body->addWidget(buttons);
  }
  if (_onOpenMedicine) {
    _openMedicine = new QPushButton();
    _openMedicine->setObjectName(QStringLiteral("openMedicine"));
    _openMedicine->setProperty("kind", QStringLiteral("text"));
    _openMedicine->setAutoDefault(false);
    connect(_openMedicine, &QPushButton::clicked, this, [this] {
      // The callback is copied first because closing may take the sheet, and its member with it,
      // before the call.
      auto open = _onOpenMedicine;
      closeSheet(this);
      open();
    });
    _body->addWidget(_openMedicine);
  }
  fill();
}

// The sheet is the continuation's context, so nothing touches it once it is gone. On false it
// stays open, and the person can try again.
void BatchSheet::act(QFuture<bool> done) {
  if (_busy) return;
  _busy = true;
  done.then(this, [this](bool ok) {
    _busy = false;
    if (ok) closeSheet(this);
  });
}

void BatchSheet::fill() {
  // Empties the column before filling it, or a language change would add a second set of rows.
  // Deleting a layout item does not delete its widget, so both are deleted; takeAt gives null when
  // none is left.
  while (QLayoutItem* item = _rows->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const Session& s = Session::instance();
  const QString currency = s.currency();
  const PackLevels levels = shownLevelsOf(_batch);
  // With one level or none, a single figure with its unit says it all; with more, the stock is
  // worded by level and the rows name their level.
  const bool one = levels.size() <= 1;
  auto add = [this](const QString& key, const QString& label, const QString& value, const QColor& color = QColor()) {
    auto* row = new InfoRow(label, value, false, color);
    row->setObjectName(QStringLiteral("fact_") + key);
    _rows->addWidget(row);
  };
  add(QStringLiteral("batch"), ::tr("Batch no"), batchNo(_batch));
  const QString expiry = asStr(_batch.value(QStringLiteral("expiry"))).trimmed();
  const std::optional<int> days = daysLeftOf(_batch.value(QStringLiteral("days_left")));
  // A batch without an expiry date takes the tone of no days at all, whatever days_left says, so
  // the colour cannot contradict "No expiry".
  add(QStringLiteral("expiry"), ::tr("Expiry"), expiry.isEmpty() ? ::tr("No expiry") : dayText(expiry),
      AppTheme::toneInk(expiryTone(expiry.isEmpty() ? std::nullopt : days)));
  const QVariant qty = _batch.value(QStringLiteral("qty"));
  add(QStringLiteral("left"), ::tr("Left"),
      one ? Fmt::qty(qty) + QLatin1Char(' ') + shownLevelName(Fmt::unitName(_batch.value(QStringLiteral("unit"))))
          : shownStockOf(_batch, QStringLiteral("qty")));
  // Adds the total in the last level's unit beside the wording by level. The size test also
  // guarantees that levels.last() exists.
  if (!one) add(QStringLiteral("in"), ::tr("In {unit}", {{"unit", levels.last().name}}), Fmt::qty(qty));
  // Adds a row per level, multiplying the figure for one unit by the level's size: a price of 2
  // with sizes 100, 10 and 1 shows 200, 20 and 2. The level's key in the object name keeps these
  // rows apart.
  auto perLevel = [&](const QString& key, const char* each, const char* per) {
    const double v = asDouble(_batch.value(key));
    for (const PackLevel& l : levels)
      add(key + QLatin1Char('_') + l.key, one ? ::tr(each) : ::tr(per, {{"level", l.name}}),
          currency + QLatin1Char(' ') + Fmt::number(v * l.size));
  };
  // Cost rows appear only for users who may see cost; the sale price is shown to everyone who
  // opens the sheet.
  if (s.seeCost()) perLevel(QStringLiteral("cost"), "Cost each", "Cost per {level}");
  perLevel(QStringLiteral("price"), "Sale price", "Sale price per {level}");
  const QString supplier = asStr(_batch.value(QStringLiteral("supplier"))).trimmed();
  if (!supplier.isEmpty()) add(QStringLiteral("supplier"), ::tr("Supplier"), supplier);
  const QString received = asStr(_batch.value(QStringLiteral("received_at"))).trimmed();
  if (!received.isEmpty()) add(QStringLiteral("received"), ::tr("Received"), dayText(received));
  if (_count) _count->setText(::tr("Count"));
  if (_writeOff) _writeOff->setText(::tr("Write off"));
  if (_openMedicine) _openMedicine->setText(::tr("Open medicine"));
}

QList<QPair<QString, QString>> BatchSheet::facts() const {
  QList<QPair<QString, QString>> out;
  // Reads the widgets and not the batch row, so the answer has the words and language now on
  // screen.
  for (InfoRow* r : _card->findChildren<InfoRow*>()) out << qMakePair(r->labelLabel()->text(), r->valueLabel()->text());
  return out;
}

void BatchSheet::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) fill();
  QWidget::changeEvent(e);
}

// The sheet's result value is dropped, so callers learn only that it has closed.
QFuture<void> showBatchSheet(QWidget* context, const Row& batch, std::function<void()> onOpenMedicine) {
  return showSheet(context, new BatchSheet(batch, std::move(onOpenMedicine))).then([](std::optional<QVariant>) {});
}
