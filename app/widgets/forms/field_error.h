#pragma once
#include <QLabel>

// The message under a field that failed its check: one look for every form, in the theme's
// error red, wrapping, hidden while there is no message. The message is given in English and
// shown through the language, so a language switch rewrites it.
class FieldError : public QLabel {
  Q_OBJECT
public:
  explicit FieldError(QWidget* parent = nullptr);
  // Shows the message (empty: hides the line).
  void setMessage(const QString& message);
  QString message() const { return _message; }

  // Marks an input as failed (the error border) or clears the mark.
  static void markField(QWidget* field, bool failed);

protected:
  void changeEvent(QEvent* e) override;

private:
  QString _message;
};
