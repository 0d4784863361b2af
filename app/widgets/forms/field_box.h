#pragma once
#include <QWidget>

#include "widgets/forms/form_rules.h"

class QHBoxLayout;
class QLabel;
class MessageRoom;
class QLineEdit;
class QPlainTextEdit;

// The frame of one form field: the translated label above the input, an optional prefix before
// it (a currency), and the room below it for the error (shown as given, in the error colour) or
// else the translated hint, with a character counter at the right when the input keeps one. The
// room keeps its height while the error and the hint come and go (MessageRoom), so what stands
// below the field stays where it is.
class FieldBox : public QWidget {
  Q_OBJECT
public:
  FieldBox(const QString& label, QWidget* input, QWidget* parent = nullptr);

  void setLabel(const QString& label);
  // A field the form cannot be saved without: its label ends in " *", as on every form.
  void setRequired(bool required);
  void setPrefix(const QString& prefix);
  // An icon before the input instead of a text prefix.
  void setPrefixPixmap(const QPixmap& pixmap);
  void setHint(const QString& hint);
  // Puts w in the input's row, after the input: the label stands above both and the message
  // under both, so a message coming or going never moves w.
  void addBeside(QWidget* w);
  // An empty text hides the error and shows the hint again. Words given with `until` (the check
  // that found them, as a form rule) go by themselves once the text passes it: a refusal stands
  // no longer than its cause.
  void setError(const QString& error, FormRule until = {});
  // Keeps the text within max characters and, when shown, tells "typed/max" under the input.
  void setCounter(int max, bool shown = true);
  // Measures the room under the input again: what the input's rule may say changed.
  void remeasure();
  // Keeps room under the input for these words too (translated, asked at each measure): what the
  // form itself may say of the field beside its rule.
  void setRoomAlsoFor(std::function<QStringList()> texts);
  QString error() const { return _error; }
  // How a form refuses a save. Of root's shown fields at fault, the first as read (top to
  // bottom, then left to right) is brought into view with its words in every scrolling area
  // around it and gets the keys. A field at fault is a FieldBox or a TextField with words, or a
  // control that is no field (a card chosen from) with a FieldError's words that name it as their
  // buddy. Returns the control given the keys; none when nothing in root is at fault.
  static QWidget* revealFirstError(QWidget* root);
  QWidget* input() const { return _input; }
  QLabel* labelLabel() const { return _label; }
  QLabel* errorLabel() const { return _errorLabel; }
  QLabel* hintLabel() const { return _hintLabel; }
  QLabel* counterLabel() const { return _counter; }

protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void retranslate();
  void refreshFoot();
  void inputChanged();
  int typedLength() const;
  QString typed() const;
  std::function<QStringList()> _moreRoom;
  QString _labelSrc, _hintSrc, _error;
  FormRule _until;
  bool _required = false;
  int _max = 0;
  // Words were given for the field (even none, before it first showed): it may be told something.
  bool _told = false;
  bool _shownOnce = false;
  bool _counterShown = false;
  QWidget* _input;
  QLabel* _label;
  QLabel* _prefix;
  QHBoxLayout* _row;
  MessageRoom* _foot;
  QLabel* _errorLabel;
  QLabel* _hintLabel;
  QLabel* _counter;
};
