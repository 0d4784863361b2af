#pragma once
#include <QWidget>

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
  // An empty text hides the error and shows the hint again.
  void setError(const QString& error);
  // Keeps the text within max characters and, when shown, tells "typed/max" under the input.
  void setCounter(int max, bool shown = true);
  // Measures the room under the input again: what the input's rule may say changed.
  void remeasure();
  QString error() const { return _error; }
  // Of root's shown fields with an error, the first as read (top to bottom, then left to right)
  // is scrolled into view in its scroll area and gets the focus; none when no field has one.
  static FieldBox* revealFirstError(QWidget* root);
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
  int typedLength() const;
  QString _labelSrc, _hintSrc, _error;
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
