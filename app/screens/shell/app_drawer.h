#pragma once
#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>

#include "screens/nav/page_id.h"

class QLabel;
class QVBoxLayout;

// One entry of the side menu: icon, label, then a count badge or, on wide layouts, the entry's
// function key. Painted by itself so the label elides in the narrow drawer.
class DrawerTile : public QAbstractButton {
  Q_OBJECT
public:
  DrawerTile(const QString& label, const QString& icon, const QString& key, int count, QWidget* parent = nullptr);
  QString label() const { return _label; }
  QString key() const { return _key; }
  int count() const { return _count; }
  void setCount(int count);
  void setHighlighted(bool on);
  bool highlighted() const { return _highlighted; }
  // The function key shown at the right end, or empty (a count, a narrow window, no key).
  QString shownHint() const;
  QSize sizeHint() const override { return QSize(120, 36); }
  QSize minimumSizeHint() const override { return QSize(60, 36); }

protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent* e) override;

private:
  QString _label, _icon, _key;
  int _count;
  bool _highlighted = false;
};

// The side menu: every place this user's rights allow, grouped by area. The wide layout shows it
// as a permanent column; the narrow layout as a drawer that also carries the user, the sync
// status and "Sign out". Outside the shell its tab entries are left out and its pages are pushed
// as ordinary pages.
class AppDrawer : public QWidget {
  Q_OBJECT
public:
  explicit AppDrawer(bool permanent, QWidget* parent = nullptr);

  bool permanent() const { return _permanent; }
  // The highlight key: the open page's title, else the current tab.
  void setCurrent(const QString& key);
  QString current() const { return _current; }
  void setOnTab(std::function<void(const QString& tab)> onTab);
  // The stock counts beside "Inventory" (out of stock) and "Near expiry" (expiring and expired).
  void setCounts(int outOfStock, int expiry);

  // Builds the entries again from the rights, role and working mode in force.
  void rebuild();

  // The shown group labels and entry labels (English), in order.
  QStringList groups() const;
  QStringList entries() const;
  // The pages the entries open, in order.
  QList<PageId> pages() const { return _pages; }
  DrawerTile* tile(const QString& label) const;

  // The action of one entry, as a tap on it runs it.
  void activate(const QString& label);

signals:
  // The narrow drawer asks to be closed before its entry goes on.
  void closeRequested();

protected:
  void changeEvent(QEvent* e) override;
  void paintEvent(QPaintEvent*) override;
  bool event(QEvent* e) override;

private:
  struct Entry {
    const char* label;
    const char* icon;
    QString key;  // the highlight key when not the label
    std::function<void(QWidget* from)> run;
    int count = 0;
  };
  struct Group {
    const char* label;
    QList<Entry> entries;
  };
  QList<Group> menu() const;
  void tab(const QString& tab);
  void open(PageId page);
  void highlight();
  void retranslate();

  bool _permanent;
  QString _current;
  std::function<void(const QString&)> _onTab;
  mutable QList<PageId> _pages;
  int _outOfStock = 0;
  int _expiry = 0;
  QVBoxLayout* _list;
  QWidget* _listHost;
  QList<QPair<QLabel*, const char*>> _groupLabels;
  QList<DrawerTile*> _tiles;
  QList<Group> _built;
  bool _menuMade = false;
  QLabel* _whoShop = nullptr;
  QLabel* _whoUser = nullptr;
  QWidget* _whoBox = nullptr;
  QWidget* _syncTile = nullptr;
  DrawerTile* _signOut = nullptr;
};

// The address of the online service's web app.
QString webAppAddress();
