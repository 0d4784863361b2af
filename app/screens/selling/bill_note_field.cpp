/*
 * Shows the note a bill holds when the field is made, then hands the whole text to that bill at
 * each edit by the user.
 */
#include "screens/selling/bill_note_field.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "selling/cart_model.h"
#include "widgets/forms/field_box.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

BillNoteField::BillNoteField(CartModel* bill, QWidget* parent) : QWidget(parent), _bill(bill) {
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  _field = new QLineEdit();
  _field->setObjectName(QStringLiteral("noteField"));
  _field->setMaxLength(200);
  _field->setText(bill ? bill->note() : QString());
  // This signal comes only from the user's own edits, so filling the field from code does not
  // write back.
  connect(_field, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (_bill) _bill->setNote(text);
  });
  _box = new FieldBox(QStringLiteral("Note (optional)"), _field, this);
  _box->setPrefixPixmap(AppIcons::pixmap(QStringLiteral("note_edit"), AppTheme::color(AppTheme::muted), 18));
  col->addWidget(_box);
}
