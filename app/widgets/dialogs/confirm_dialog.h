#pragma once
#include <QDialog>
#include <QFuture>

#include "core/lang.h"

class QBoxLayout;
class QLabel;
class QPushButton;

// The yes/no question that guards every destructive or far-reaching action: "Cancel" and a
// filled confirm button (red when `danger`). Only the confirm button answers true; Cancel,
// Escape and closing the window answer false.
class ConfirmDialog : public QDialog {
  Q_OBJECT
public:
  ConfirmDialog(const QString& title, const QString& message, const QString& confirmLabel, bool danger,
                QWidget* parent);

  // A title or message with "{name}" places reads whole in the user's language, filled with these.
  void setArgs(const TrArgs& titleArgs, const TrArgs& messageArgs);

  QPushButton* confirmButton() const { return _confirm; }
  QPushButton* cancelButton() const { return _cancel; }

protected:
  void changeEvent(QEvent* event) override;

private:
  void retranslate();
  void fitButtons();
  QString _title, _message, _confirmLabel;
  TrArgs _titleArgs, _messageArgs;
  QLabel* _titleLabel;
  QLabel* _messageLabel;
  QPushButton* _cancel;
  QPushButton* _confirm;
  QBoxLayout* _buttons;
};

// Opens the question over the window of `context` and completes with the answer. Callers go on
// only on true; actions that delete, remove, discard or cannot be undone pass `danger`.
QFuture<bool> confirmDialog(QWidget* context, const QString& title, const QString& message,
                            const QString& confirmLabel, bool danger = false);
// The same with a title or message that has "{name}" places, filled with these.
QFuture<bool> confirmDialog(QWidget* context, const QString& title, const TrArgs& titleArgs, const QString& message,
                            const TrArgs& messageArgs, const QString& confirmLabel, bool danger = false);
