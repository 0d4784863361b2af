#pragma once
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class BillBook;
class CartModel;
class ElideLabel;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

// One tab of the open-bills strip: the bill's label over its size and total (or "Quotation" /
// "Empty"), a quotation mark for a quotation, and a close cross. Filled green when current.
class BillTab : public QWidget {
  Q_OBJECT
public:
  BillTab(CartModel* bill, bool desk, std::function<void()> onSelect, std::function<void()> onClose,
          QWidget* parent = nullptr);
  void setCurrent(bool current);
  bool isCurrent() const { return _current; }
  CartModel* bill() const;
  QString labelText() const;
  QString lineText() const;
  QToolButton* closeButton() const { return _close; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void changeEvent(QEvent* e) override;

private:
  void refresh();
  QPointer<CartModel> _bill;
  bool _desk;
  bool _current = false;
  std::function<void()> _onSelect;
  QLabel* _quoteMark;
  ElideLabel* _label;
  ElideLabel* _line;
  QToolButton* _close;
};

// The strip of open bills: a tab per bill in the book's order, scrolling sideways once they
// outgrow the strip, then the new-bill button (always in sight), with an optional fixed button at
// the right end. The current bill's tab is
// kept in view: scrolled to when the current bill or the number of bills changes, and again
// whenever the strip's room or its row changes size. The desk form is
// the wide layout's 44-high row with a "New bill" button; the other the 56-high strip with a
// square plus.
class BillTabs : public QWidget {
  Q_OBJECT
public:
  BillTabs(BillBook* book, std::function<void()> onNew, std::function<void(CartModel*)> onClose, bool desk,
           QWidget* trailing = nullptr, QWidget* parent = nullptr);

  QList<BillTab*> tabs() const;
  BillTab* tabOf(const CartModel* bill) const;
  QPushButton* newButton() const { return _new; }
  QScrollArea* scrollArea() const { return _scroll; }
  void setTrailing(QWidget* trailing);

protected:
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void fitNew();
  void fitRow();
  void rebuild();
  void retranslate();
  // Scrolls the current bill's tab into sight, when it is not wholly there.
  void reveal();
  void revealSoon();
  QPointer<BillBook> _book;
  std::function<void()> _onNew;
  std::function<void(CartModel*)> _onClose;
  bool _desk;
  QScrollArea* _scroll;
  QWidget* _row;
  QHBoxLayout* _rowLayout;
  QHBoxLayout* _outer;
  QPushButton* _new;
  QPointer<QWidget> _trailing;
  QHash<QString, QPointer<BillTab>> _tabs;  // by bill id
  QList<QPointer<BillTab>> _order;
  int _lastIndex = -1;
  int _lastCount = -1;
  bool _revealQueued = false;
};
