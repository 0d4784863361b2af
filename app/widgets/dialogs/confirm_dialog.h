#pragma once
#include <QDialog>
#include <QFuture>

#include "core/lang.h"

class QBoxLayout;
class QLabel;
class QPushButton;

// What a question guards. An ordinary step answers yes to Enter: its filled confirm button is the
// default. A step that cannot be undone (a deletion, a discard, a sign-out, a wipe, money paid
// from an account that has too little) has a red confirm button and Cancel as its default, drawn
// as the default: a stray or scanner Enter keeps the record, and the red button takes a click, or
// Tab then Enter.
enum class ConfirmKind { ordinary, danger };

// The yes/no question that guards every destructive or far-reaching action: "Cancel" and a
// filled confirm button. Only the confirm button answers true; Cancel, Escape and closing the
// window answer false.
class ConfirmDialog : public QDialog {
  Q_OBJECT
public:
  // The texts are English; `messageArgs` fill the message's placeholders after it is translated,
  // so the whole question follows a language switch while it is open.
  ConfirmDialog(const QString& title, const QString& message, const QString& confirmLabel, ConfirmKind kind,
                QWidget* parent, const TrArgs& messageArgs = {});

  // A title or message with "{name}" places reads whole in the user's language, filled with these.
  void setArgs(const TrArgs& titleArgs, const TrArgs& messageArgs);

  QPushButton* confirmButton() const { return _confirm; }
  QPushButton* cancelButton() const { return _cancel; }
  ConfirmKind kind() const { return _kind; }

protected:
  void changeEvent(QEvent* event) override;

private:
  void retranslate();
  void fitButtons();
  QString _title, _message, _confirmLabel;
  ConfirmKind _kind;
  TrArgs _titleArgs, _messageArgs;
  QLabel* _titleLabel;
  QLabel* _messageLabel;
  QPushButton* _cancel;
  QPushButton* _confirm;
  QBoxLayout* _buttons;
};

// Opens the question over the window of `context` and completes with the answer. Callers go on
// only on true; actions that delete, remove, discard or cannot otherwise be undone ask with
// ConfirmKind::danger.
QFuture<bool> confirmDialog(QWidget* context, const QString& title, const QString& message,
                            const QString& confirmLabel, ConfirmKind kind = ConfirmKind::ordinary,
                            const TrArgs& messageArgs = {});
// The same with a title or message that has "{name}" places, filled with these.
QFuture<bool> confirmDialog(QWidget* context, const QString& title, const TrArgs& titleArgs, const QString& message,
                            const TrArgs& messageArgs, const QString& confirmLabel,
                            ConfirmKind kind = ConfirmKind::ordinary);
