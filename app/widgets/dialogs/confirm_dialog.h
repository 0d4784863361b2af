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
  // The texts are English; `messageArgs` fill the message's placeholders after it is translated,
  // so the whole question follows a language switch while it is open.
  ConfirmDialog(const QString& title, const QString& message, const QString& confirmLabel, bool danger,
                QWidget* parent, const TrArgs& messageArgs = {});

  QPushButton* confirmButton() const { return _confirm; }
  QPushButton* cancelButton() const { return _cancel; }

protected:
  void changeEvent(QEvent* event) override;

private:
  void retranslate();
  void fitButtons();
  QString _title, _message, _confirmLabel;
  TrArgs _messageArgs;
  QLabel* _titleLabel;
  QLabel* _messageLabel;
  QPushButton* _cancel;
  QPushButton* _confirm;
  QBoxLayout* _buttons;
};

// Opens the question over the window of `context` and completes with the answer. Callers go on
// only on true; actions that delete, remove, discard or cannot be undone pass `danger`.
QFuture<bool> confirmDialog(QWidget* context, const QString& title, const QString& message,
                            const QString& confirmLabel, bool danger = false, const TrArgs& messageArgs = {});
