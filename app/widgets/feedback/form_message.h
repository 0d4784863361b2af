#pragma once
#include <QWidget>

class NoticeBox;

// The success or error line at the top of an account form: a notice in the ok tone (success)
// or the bad tone, with 16 pixels below it. The text goes through the language.
class FormMessage : public QWidget {
  Q_OBJECT
public:
  FormMessage(const QString& text, bool success, QWidget* parent = nullptr);
  QString text() const { return _text; }
  bool success() const { return _success; }
  NoticeBox* notice() const { return _notice; }

private:
  QString _text;
  bool _success;
  NoticeBox* _notice;
};
