#pragma once
#include <QList>
#include <QWidget>

#include "core/values.h"

class LiveView;
class LocalPager;
class QGridLayout;
class QLabel;
class QLineEdit;

// The loaded batches in the order the screen lists them: by group, each group in the service's
// order, with each row's group beside it. Made beside the window's thread, next to the read.
struct NearExpiryRows {
  QList<Row> rows;
  QList<int> groups;
};
Q_DECLARE_METATYPE(NearExpiryRows)

// What the near-expiry screen shows for one search: the group tiles and the grouped batch cards.
// It holds every loaded row and narrows them in memory, so typing never asks the service again.
class NearExpiryBody : public QWidget {
  Q_OBJECT
public:
  explicit NearExpiryBody(const QList<Row>& rows, const QString& q, QWidget* parent = nullptr);
  NearExpiryBody(NearExpiryRows ordered, const QString& q, QWidget* parent = nullptr);

  // The service's rows put in the screen's order; thread-safe, so it runs beside the window's thread.
  static NearExpiryRows order(const QVariantList& rows);

  // The group of a batch: 0 expired, 1 within 7 days, 2 within 30 days, 3 within the alert days.
  static int groupOf(const Row& batch);
  // The service's search rule: the text anywhere in the medicine's name or batch number.
  static bool matches(const Row& batch, const QString& q);

  void setQuery(const QString& q);
  const QList<Row>& shown() const { return _shown; }
  // What each group's tile counts for the current search: the expired rows, then for
  // each "Within d days" every unexpired row with at most d days left, so the last one counts
  // what Home calls expiring within the alert days. The rows themselves stand once each, under
  // the nearest group.
  QList<int> counts() const;
  // The tile of a group and the pager of the rows (none when nothing is shown).
  QWidget* tile(int group) const { return _tiles.value(group); }
  LocalPager* pager() const { return _pager; }
  // The heading above item `index`, empty when it has none: the days of its group's rows and
  // their number.
  QString headingOf(int index) const;

  // The tiles rearrange to the width they get, so their widest row is no minimum.
  QSize minimumSizeHint() const override;

protected:
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  void rebuild();
  void placeTiles();
  QWidget* item(int index);
  QString groupLabel(int group) const;
  QString headingLabel(int group) const;
  QList<Row> _all;
  QList<int> _allGroups;
  QList<Row> _shown;
  QList<int> _shownGroups;
  // The tiles' counts for the current search, and each group's own (its heading's).
  QList<int> _counts;
  QList<int> _own;
  QString _q;
  QLabel* _intro;
  QGridLayout* _grid;
  QList<QWidget*> _tiles;
  QWidget* _listArea;
  LocalPager* _pager = nullptr;
  QWidget* _empty = nullptr;
  int _columns = 0;
};

// Every batch in stock that has expired or expires within the shop's alert days, grouped by
// urgency, with a search that narrows the loaded rows as the user types.
class NearExpiryScreen : public QWidget {
  Q_OBJECT
public:
  explicit NearExpiryScreen(QWidget* parent = nullptr);
  QLineEdit* search() const { return _search; }
  LiveView* view() const { return _view; }
  // The body shown now, or none while loading or failed.
  NearExpiryBody* body() const;

private:
  QString _q;
  QLineEdit* _search;
  LiveView* _view;
};
