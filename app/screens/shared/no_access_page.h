#pragma once
#include <QWidget>

class QLabel;

// Stands in for a people screen the user has no right to: the screen's title in its bar, a lock,
// "No access" and which module to ask the owner for.
class NoAccessPage : public QWidget {
  Q_OBJECT
public:
  // title and module are English and shown through tr.
  NoAccessPage(const QString& title, const QString& module, QWidget* parent = nullptr);
  QLabel* headingLabel() const { return _heading; }
  QLabel* textLabel() const { return _text; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  QString _module;
  QLabel* _heading;
  QLabel* _text;
};
