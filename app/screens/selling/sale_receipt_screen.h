#pragma once
#include <QWidget>

#include "core/values.h"

class QLabel;
class QToolButton;
class SaleDoneBar;
class SaleReceiptView;

// The page the counter opens after a sale is stored: a title bar with the way out, the saved
// sale with its receipt, and "New sale". Esc, the close mark and "New sale" all close it, back
// to the page that opened it.
class SaleReceiptScreen : public QWidget {
  Q_OBJECT
public:
  SaleReceiptScreen(const Row& map, const QString& number, QWidget* parent = nullptr);
  SaleReceiptView* view() const { return _view; }
  SaleDoneBar* doneBar() const { return _bar; }
  QToolButton* closeButton() const { return _close; }

  // Leaves the page: pops it from its navigator, or closes it when it stands alone.
  void finish();

signals:
  void closed();

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  QToolButton* _close;
  QLabel* _title;
  SaleReceiptView* _view;
  SaleDoneBar* _bar;
  bool _finished = false;
};
