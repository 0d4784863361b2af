/*
 * Asks the user for one number in a window-modal dialog and hands the answer back as a future.
 * numberDialog() builds the dialog, opens it without blocking and returns at once. The typed text
 * passes through a NumberInput attached to the field, which holds the rule, reports refusals
 * through say() and gives the figure. Save and Enter both go through accept(), so a refused text
 * cannot close the dialog as accepted.
 */
#include "screens/selling/number_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "core/fmt.h"
#include "core/lang.h"
#include "widgets/theme/app_theme.h"

NumberDialog::NumberDialog(const QString& title, const QString& hint, double start, NumberRule rule, QWidget* parent)
    : QDialog(parent), _title(new QLabel(title, this)), _field(new QLineEdit(this)), _hint(new QLabel(hint, this)),
      _cancel(new QPushButton(this)), _save(new QPushButton(this)) {
  setObjectName(QStringLiteral("numberDialog"));
  setModal(true);
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(AppTheme::spaceXl, AppTheme::spaceXl, AppTheme::spaceXl, AppTheme::spaceL);
  layout->setSpacing(AppTheme::spaceM);
  _title->setObjectName(QStringLiteral("numberTitle"));
  _title->setTextFormat(Qt::PlainText);
  _title->setWordWrap(true);
  QFont f = _title->font();
  f.setPixelSize(17);
  f.setBold(true);
  _title->setFont(f);
  _field->setObjectName(QStringLiteral("numberField"));
  // Commas are taken out of the formatted start, so 1,250 would stand in the field as 1250.
  _field->setText(Fmt::qty(start).remove(QLatin1Char(',')));
  _field->selectAll();
  _hint->setObjectName(QStringLiteral("numberHint"));
  _hint->setTextFormat(Qt::PlainText);
  _hint->setWordWrap(true);
  _hint->setProperty("look", QStringLiteral("muted"));
  _hintText = hint;
  _input = NumberInput::attach(_field, std::move(rule));
  // The rule's words stand in place of the hint until the figure is mended.
  _input->setSay([this](const QString& words) { say(words); });
  layout->addWidget(_title);
  layout->addWidget(_field);
  layout->addWidget(_hint);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  _cancel->setObjectName(QStringLiteral("cancel"));
  _cancel->setProperty("kind", QStringLiteral("text"));
  // With auto-default on, Enter in the field could also click a button, Cancel being the first;
  // returnPressed alone answers it.
  _cancel->setAutoDefault(false);
  _save->setObjectName(QStringLiteral("save"));
  _save->setProperty("kind", QStringLiteral("primary"));
  _save->setAutoDefault(false);
  buttons->addWidget(_cancel);
  buttons->addWidget(_save);
  layout->addLayout(buttons);
  connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(_save, &QPushButton::clicked, this, &QDialog::accept);
  connect(_field, &QLineEdit::returnPressed, this, &QDialog::accept);
  setMinimumWidth(300);
  setMaximumWidth(480);
  _field->setFocus();
  retranslate();
}

std::optional<double> NumberDialog::value() const { return _input->value(); }

// Empty words bring the hint back. Look and tone are swapped together, so the label is never muted
// and bad at once.
void NumberDialog::say(const QString& words) {
  _hint->setText(words.isEmpty() ? _hintText : words);
  AppTheme::setProp(_hint, "look", words.isEmpty() ? QVariant(QStringLiteral("muted")) : QVariant());
  AppTheme::setProp(_hint, "tone", words.isEmpty() ? QVariant() : QVariant(QStringLiteral("bad")));
}

void NumberDialog::accept() {
  if (_input->check()) {
    QDialog::accept();
    return;
  }
  _field->setFocus();
}

// Only the buttons follow a language change; the title and hint keep the words they were given.
void NumberDialog::retranslate() {
  _cancel->setText(::tr("Cancel"));
  _save->setText(::tr("Save"));
}

void NumberDialog::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QDialog::changeEvent(e);
}

QFuture<std::optional<double>> numberDialog(QWidget* context, const QString& title, const QString& hint,
                                            double start, NumberRule rule) {
  // Shared because a QPromise cannot be copied, and both handlers below must hold it.
  auto promise = std::make_shared<QPromise<std::optional<double>>>();
  QFuture<std::optional<double>> future = promise->future();
  promise->start();
  auto* dialog = new NumberDialog(title, hint, start, std::move(rule), context ? context->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto answer = [promise](std::optional<double> v) {
    // The first answer wins: after Save with 12.5, the dialog's deletion calls this again with
    // none, which is dropped.
    if (promise->future().isFinished()) return;
    promise->addResult(v);
    promise->finish();
  };
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int result) {
    answer(result == QDialog::Accepted ? dialog->value() : std::nullopt);
  });
  // Covers a dialog deleted without finishing, such as with its parent window, so the future still
  // completes. It captures no dialog pointer, as the dialog is already being destroyed.
  QObject::connect(dialog, &QObject::destroyed, [answer] { answer(std::nullopt); });
  dialog->open();
  dialog->field()->setFocus();
  return future;
}
