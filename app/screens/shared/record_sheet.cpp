/*
 * Builds a form from a list of FieldSpec to add, change or delete one record under an API path.
 * The list sets the order of the inputs, the way Enter moves through them and what save() checks
 * and sends; _inputs and _boxes find the widgets by field key. save() and remove() share _busy, so
 * one request runs at a time, and both drop a reply that arrives after the sheet has gone. A save
 * closes the sheet with the record and a deletion with true, and the functions at the end turn
 * that into the answer their callers need.
 */
#include "screens/shared/record_sheet.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/dialogs/sheet_dialog.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/stored_text.h"
#include "widgets/layout/sheet_body.h"
#include "widgets/stock_kit.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {

// The reading side of the StoredText::show() calls in makeInput(). A null widget fails both casts
// and gives an empty text, so textOf() can be asked for a key that has no input.
QString plainOf(const QWidget* w) {
  if (auto* line = qobject_cast<const QLineEdit*>(w)) return StoredText::of(line);
  if (auto* text = qobject_cast<const QPlainTextEdit*>(w)) return StoredText::of(text);
  return {};
}

QWidget* makeInput(const FieldSpec& f, const QString& initial) {
  // Money always gets a single line, whatever number of lines its field asks for, because the
  // number rule is attached to a QLineEdit.
  if (f.lines >= 2 && !f.money) {
    auto* text = new QPlainTextEdit();
    // Tab leaves the field as in the single-line ones, and does not type a tab character.
    text->setTabChangesFocus(true);
    // QPlainTextEdit has no maximum length of its own, so the starting text is cut here.
    StoredText::show(text, initial.left(f.maxLength));
    const QFontMetrics fm(text->font());
    // The theme pads inputs by 13 px above and below inside a 1 px border.
    const int pad = 2 * (14 + int(text->document()->documentMargin())) + 2;
    // With a line spacing of 20 and a document margin of 4, pad is 2 * (14 + 4) + 2 = 38: the
    // least height is 78, and a four-line field may grow to 118. For a two-line field both limits
    // are equal, which fixes its height.
    text->setMinimumHeight(2 * fm.lineSpacing() + pad);
    text->setMaximumHeight(f.lines * fm.lineSpacing() + pad);
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return text;
  }
  auto* line = new QLineEdit();
  line->setMaxLength(f.maxLength);
  Qt::InputMethodHints hints = Qt::ImhNone;
  if (f.money) {
    NumberInput::attach(line, f.numberRule());
    hints = Qt::ImhFormattedNumbersOnly | Qt::ImhNoAutoUppercase;
  } else if (f.phone) {
    // Takes "0300-1234567" or a number starting with "+", but no letters or brackets. The star
    // lets the field be emptied while typing; whether it may stay empty is for the check in
    // save().
    static const QRegularExpression phoneChars(QStringLiteral("[0-9+ \\-]*"));
    line->setValidator(new QRegularExpressionValidator(phoneChars, line));
    hints = Qt::ImhDialableCharactersOnly | Qt::ImhNoAutoUppercase;
  } else if (f.keyboard == FieldSpec::Email) {
    hints = Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase;
  } else if (f.keyboard == FieldSpec::Phone) {
    hints = Qt::ImhDialableCharactersOnly | Qt::ImhNoAutoUppercase;
  }
  // Hints only steer an on-screen keyboard; what may be typed is limited by the validator or the
  // number rule above.
  line->setInputMethodHints(hints);
  StoredText::show(line, initial);
  return line;
}

QString initialText(const FieldSpec& f, const Row& existing) {
  if (!existing.contains(f.key)) return {};
  const QVariant v = existing.value(f.key);
  // A zero is shown as a blank field, and save() turns a blank money field back into 0, so leaving
  // it alone changes nothing.
  if (f.money) return asDouble(v) == 0 ? QString() : Fmt::qty(v);
  return asStr(v);
}

}  // namespace

// _uid is read from the member _existing and not from the parameter, so _existing has to be
// declared before _uid in the class.
RecordSheet::RecordSheet(const QString& title, const QString& path, const QList<FieldSpec>& fields,
                         const std::optional<Row>& existing, const QString& deleteMessage, QWidget* parent)
    : QWidget(parent), _path(path), _fields(fields), _existing(existing.value_or(Row{})),
      _deleteMessage(deleteMessage), _uid(asStr(_existing.value(QStringLiteral("uid")))) {
  setObjectName(QStringLiteral("recordSheet"));
  // When editing, the whole title gives way: "New customer" becomes just "Edit", while a title
  // that does not start with "New" stays.
  const QString shownTitle = isEdit() && title.startsWith(QLatin1String("New")) ? QStringLiteral("Edit") : title;
  _body = new SheetBody(shownTitle);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_body);

  const QColor iconInk = AppTheme::color(AppTheme::muted);
  for (const FieldSpec& f : _fields) {
    QWidget* input = makeInput(f, initialText(f, _existing));
    input->setObjectName(QStringLiteral("field_") + f.key);
    auto* box = new FieldBox(QString(), input);
    box->setObjectName(QStringLiteral("box_") + f.key);
    box->setPrefixPixmap(AppIcons::pixmap(f.icon, iconInk, 20));
    // A pasted text longer than the limit is cut; no counter is shown.
    box->setCounter(f.maxLength, false);
    // Lets eventFilter() see Enter before the input itself handles it.
    input->installEventFilter(this);
    // A complaint is about the text it was given: the first key that changes it takes it away.
    if (auto* line = qobject_cast<QLineEdit*>(input))
      connect(line, &QLineEdit::textEdited, box, [box] { box->setError(QString()); });
    // Keys within one list must differ, since the maps could not keep two inputs under the same
    // key.
    _inputs.insert(f.key, input);
    _boxes.insert(f.key, box);
    _body->addWidget(box);
  }

  _save = new BusyButton(isEdit() ? QStringLiteral("Save changes") : QStringLiteral("Add"), [this] { save(); },
                         QStringLiteral("check"));
  _save->setObjectName(QStringLiteral("saveRecord"));
  _body->addWidget(_save);

  // The right to delete is named after the path: "/customers" asks for "customers.delete".
  const QString deleteRight = _path.mid(_path.startsWith(QLatin1Char('/')) ? 1 : 0).remove(QLatin1Char('/')) +
                              QStringLiteral(".delete");
  // Without the right there is no button, so retranslate() and setBusy() test _delete before using
  // it.
  if (isEdit() && Session::instance().can(deleteRight)) {
    _delete = new QPushButton();
    _delete->setObjectName(QStringLiteral("deleteRecord"));
    _delete->setProperty("kind", QStringLiteral("text"));
    // In a QDialog, a push button can otherwise be pressed by Enter, which must not start a
    // deletion.
    _delete->setAutoDefault(false);
    _delete->setIcon(AppIcons::icon(QStringLiteral("delete"), AppTheme::toneInk(Tone::bad),
                                    AppTheme::color(AppTheme::hint)));
    _delete->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::toneInk(Tone::bad).name()));
    connect(_delete, &QPushButton::clicked, this, &RecordSheet::remove);
    _body->addWidget(_delete);
  }
  retranslate();
}

// Editing "/customers" with uid "c7" gives "/customers/c7"; adding gives "/customers" itself.
QString RecordSheet::targetPath() const { return isEdit() ? _path + QLatin1Char('/') + _uid : _path; }

QString RecordSheet::textOf(const QString& key) const { return plainOf(_inputs.value(key)); }

// The sheet opens ready for typing: the first field takes the keys, as a form opened to be
// filled in does.
void RecordSheet::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // _focused limits this to the first showing, so hiding and showing the sheet again does not pull
  // the focus back to the top.
  if (_focused || _fields.isEmpty()) return;
  _focused = true;
  QWidget* first = _inputs.value(_fields.first().key);
  // Focus that already sits inside the sheet is left where it is.
  if (first && !isAncestorOf(QApplication::focusWidget())) first->setFocus(Qt::OtherFocusReason);
}

void RecordSheet::retranslate() {
  for (const FieldSpec& f : _fields) {
    const QString label = f.required ? ::tr(f.label) + QStringLiteral(" *")
                                     : ::tr(f.label) + QLatin1Char(' ') + ::tr("(optional)");
    _boxes.value(f.key)->setLabel(label);
  }
  if (_delete) _delete->setText(::tr("Delete"));
}

void RecordSheet::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

bool RecordSheet::eventFilter(QObject* watched, QEvent* event) {
  // Enter goes on to the next field, as the shortcuts sheet says, and saves from the last one;
  // Shift+Enter still breaks a line in a field of several lines.
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // The keypad's Enter carries a modifier of its own, which is not in this mask, so it counts as
    // a plain Enter.
    if (enter && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
      for (int i = 0; i < _fields.size(); ++i) {
        if (_inputs.value(_fields.at(i).key) != watched) continue;
        if (i + 1 < _fields.size())
          showField(_fields.at(i + 1).key);
        else
          save();
        // The key is used up here: passed on, it would also break a line in a text of several
        // lines.
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void RecordSheet::showField(const QString& key) {
  QWidget* input = _inputs.value(key);
  if (!input) return;
  input->setFocus(Qt::TabFocusReason);
  // Scrolls to the box and not just the input, so that the label and any complaint come into view
  // with it.
  if (FieldBox* box = _boxes.value(key)) _body->scrollArea()->ensureWidgetVisible(box, 0, 0);
}

// Inside a sheet dialog the dialog's visibility decides; a form used on its own answers for
// itself.
bool RecordSheet::shown() const {
  SheetDialog* sheet = SheetDialog::of(this);
  return sheet ? sheet->isVisible() : isVisible();
}

void RecordSheet::setBusy(bool busy) {
  _busy = busy;
  _save->setBusy(busy);
  if (_delete) _delete->setEnabled(!busy);
}

void RecordSheet::save() {
  if (_busy) return;
  QString firstWrong;
  Row body;
  for (const FieldSpec& f : _fields) {
    const QString text = textOf(f.key).trimmed();
    // An empty answer means the text is fine, and setting it also clears an older complaint. The
    // loop goes on after an error so that all wrong fields are marked in one press.
    const QString error = FieldSpec::_check(f, text);
    _boxes.value(f.key)->setError(error);
    if (!error.isEmpty()) {
      if (firstWrong.isEmpty()) firstWrong = f.key;
      continue;
    }
    if (f.money) {
      double v = 0;
      body.insert(f.key, parseNumber(text, &v) ? v : 0.0);
    } else {
      body.insert(f.key, text);
    }
  }
  if (!firstWrong.isEmpty()) {
    // The complaint may sit above what the sheet shows now: the sheet goes to it.
    showField(firstWrong);
    return;
  }
  setBusy(true);
  const bool edit = isEdit();
  const QString to = targetPath();
  QPointer<RecordSheet> self(this);
  // Shared by two callbacks: the request fills it in through keepRefusal(), and the reply handler
  // reads it when no reply came.
  auto refusal = std::make_shared<Refusal>();
  apiCall(this, [edit, to, body, refusal] {
    return keepRefusal(edit ? ApiClient::instance().put(to, body) : ApiClient::instance().post(to, body), refusal);
  }).then(this, [self, edit, body, refusal](std::optional<QVariant> reply) {
    if (!self || !self->shown()) return;
    self->setBusy(false);
    if (!reply) {
      self->showRefusal(*refusal);
      return;
    }
    // Starts from the old record so that values without a field here survive: {name: A, balance:
    // 50} saved with the name B gives {name: B, balance: 50}. A new record has no uid until the
    // reply brings one.
    Row record = self->_existing;
    for (auto it = body.cbegin(); it != body.cend(); ++it) record.insert(it.key(), it.value());
    record.insert(QStringLiteral("uid"), edit ? self->_uid : asStr(asMap(*reply).value(QStringLiteral("uid"))));
    showToast(self, edit ? QStringLiteral("Saved.") : QStringLiteral("Added."));
    closeSheet(self, QVariant(record));
  });
}

void RecordSheet::showRefusal(const Refusal& refusal) {
  // A name or phone another record already has is that field's fault: besides the toast, the
  // message stands under the field and the sheet goes there, as for its own checks.
  if (refusal.status != 409) return;
  const QString said = refusal.message.toLower();
  for (const FieldSpec& f : _fields) {
    // The key must stand between spaces in the message: "this phone already" points to "phone",
    // but "username" does not point to "name". If several keys occur, the first in field order is
    // taken; if none does, no field is marked.
    if (!said.contains(QLatin1Char(' ') + f.key + QLatin1Char(' '))) continue;
    _boxes.value(f.key)->setError(::tr(refusal.message));
    showField(f.key);
    return;
  }
}

void RecordSheet::remove() {
  if (_busy || !isEdit()) return;
  const QString message = _deleteMessage.isEmpty() ? QStringLiteral("This cannot be undone.") : _deleteMessage;
  QPointer<RecordSheet> self(this);
  confirmDialog(this, QStringLiteral("Delete?"), message, QStringLiteral("Delete"), ConfirmKind::danger).then(this, [self](bool yes) {
    // Asked again because the sheet may have closed, or a save may have started, while the
    // question was open.
    if (!yes || !self || !self->shown() || self->_busy) return;
    self->setBusy(true);
    const QString to = self->targetPath();
    apiCall(self, [to] { return ApiClient::instance().del(to); }).then(self, [self](std::optional<QVariant> reply) {
      if (!self || !self->shown()) return;
      self->setBusy(false);
      if (!reply) return;
      // The server may keep a record and only hide it; the toast tells which happened, and the
      // sheet closes with true either way.
      const bool archived = asBool(asMap(*reply).value(QStringLiteral("archived")));
      showToast(self, archived ? QStringLiteral("It has history, so it was hidden instead.") : QStringLiteral("Deleted."));
      closeSheet(self, QVariant(true));
    });
  });
}

// The keys are the names sent to the server, and the order is the one on screen: Enter goes from
// name to phone, address, opening balance and note, then saves.
const QList<FieldSpec>& customerFields() {
  static const QList<FieldSpec> list{
      {"name", "Name", "person", true, FieldSpec::Text, 150, 1, false, false},
      {"phone", "Phone (0300-1234567)", "phone", true, FieldSpec::Phone, 20, 1, true, false},
      {"address", "Address", "place", false, FieldSpec::Text, 255, 2, false, false},
      {"opening_balance", "Old udhaar (opening balance)", "wallet", false, FieldSpec::Text, 14, 1, false, true},
      {"note", "Note", "note_edit", false, FieldSpec::Text, 255, 2, false, false},
  };
  return list;
}

// Differs from the customer list by the email field and by the side of the opening balance, which
// here is what the shop owes.
const QList<FieldSpec>& supplierFields() {
  static const QList<FieldSpec> list{
      {"name", "Supplier name", "truck", true, FieldSpec::Text, 150, 1, false, false},
      {"phone", "Phone (0300-1234567)", "phone", true, FieldSpec::Phone, 20, 1, true, false},
      {"email", "Email", "at_sign", false, FieldSpec::Email, 150, 1, false, false},
      {"address", "Address", "place", false, FieldSpec::Text, 255, 2, false, false},
      {"opening_balance", "Opening balance (you owe)", "wallet", false, FieldSpec::Text, 14, 1, false, true},
      {"note", "Note", "note_edit", false, FieldSpec::Text, 255, 2, false, false},
  };
  return list;
}

QFuture<std::optional<QVariant>> recordSheet(QWidget* context, const QString& path, const QList<FieldSpec>& fields,
                                             const QString& title, const std::optional<Row>& existing,
                                             const QString& deleteMessage) {
  return showSheet(context, new RecordSheet(title, path, fields, existing, deleteMessage));
}

QFuture<bool> editRecordSheet(QWidget* context, const QString& path, const QList<FieldSpec>& fields,
                              const QString& title, const std::optional<Row>& existing,
                              const QString& deleteMessage) {
  // Any value counts, so true means saved or deleted, and false that the sheet closed without
  // either.
  return recordSheet(context, path, fields, title, existing, deleteMessage)
      .then(QCoreApplication::instance(), [](std::optional<QVariant> v) { return v.has_value(); });
}

// Goes through a promise because a second request follows the sheet: the new customer is fetched
// again before the caller gets an answer.
QFuture<std::optional<Row>> addCustomerSheet(QWidget* context) {
  auto promise = std::make_shared<QPromise<std::optional<Row>>>();
  promise->start();
  QFuture<std::optional<Row>> answer = promise->future();
  // Each way through must call this once, or the caller would wait forever: a dismissed sheet, a
  // fetched customer, and a failed fetch.
  auto settle = [promise](std::optional<Row> v) {
    promise->addResult(v);
    promise->finish();
  };
  recordSheet(context, QStringLiteral("/customers"), customerFields(), QStringLiteral("New customer"))
      .then(QCoreApplication::instance(), [settle](std::optional<QVariant> v) {
        // Only a saved record is a map; a dismissed sheet has no value.
        if (!v || v->typeId() != QMetaType::QVariantMap) return settle(std::nullopt);
        const Row sent = v->toMap();
        // The stored customer carries its balance; the sheet's own record is the fallback.
        ApiClient::instance()
            .get(QStringLiteral("/customers/") + asStr(sent.value(QStringLiteral("uid"))))
            .then(QCoreApplication::instance(),
                  [settle, sent](const QVariant& stored) {
                    const Row r = asMap(stored);
                    // An empty answer is treated like a failed fetch. The customer is already
                    // stored by then, so the caller still gets the record.
                    settle(r.isEmpty() ? sent : r);
                  })
            .onFailed(QCoreApplication::instance(), [settle, sent] { settle(sent); });
      });
  return answer;
}

// No second fetch here: the caller gets the values as entered, together with the uid from the
// server's reply.
QFuture<std::optional<Row>> addSupplierSheet(QWidget* context) {
  return recordSheet(context, QStringLiteral("/suppliers"), supplierFields(), QStringLiteral("New supplier"))
      .then(QCoreApplication::instance(), [](std::optional<QVariant> v) -> std::optional<Row> {
        if (!v || v->typeId() != QMetaType::QVariantMap) return std::nullopt;
        return v->toMap();
      });
}
