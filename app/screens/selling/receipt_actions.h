#pragma once
#include <QWidget>

#include "core/values.h"

class QLabel;
class QMenu;
class QPushButton;

// The row above a receipt: "Print" and "Share" on the 80 mm roll, and a menu with the A4 print,
// the A4 PDF and the text copy. Outcomes are reported by toast over this row's screen.
class ReceiptActions : public QWidget {
  Q_OBJECT
public:
  explicit ReceiptActions(const Row& map, QWidget* parent = nullptr);
  QPushButton* printButton() const { return _print; }
  QPushButton* shareButton() const { return _share; }
  QPushButton* moreButton() const { return _more; }
  QMenu* menu() const { return _menu; }
  // Runs a menu entry by its value: "a4", "a4share" or "copy".
  void choose(const QString& value);

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  Row _map;
  QPushButton* _print;
  QPushButton* _share;
  QPushButton* _more;
  QLabel* _printText;
  QLabel* _shareText;
  QMenu* _menu;
};
