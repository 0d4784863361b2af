#pragma once
#include <QPointer>
#include <QVariantList>
#include <QWidget>

#include "core/values.h"

class FilterChipsRow;
class LiveView;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class SearchField;
class WideWatch;

// Every account of the books grouped by type, with balances and tags; a type or the archived
// accounts at a time, narrowed by a search of name or code. Each account opens its ledger and
// offers editing, archiving or deleting, and restoring as the user's rights allow.
class ChartView : public QWidget {
  Q_OBJECT
public:
  explicit ChartView(QWidget* parent = nullptr);
  QString filter() const { return _filter; }
  void setFilter(const QString& filter);
  void setQuery(const QString& q);
  LiveView* live() const { return _live; }
  FilterChipsRow* chips() const { return _chips; }
  SearchField* search() const { return _search; }
  // Whether a row matches the search text as typed (trimmed, any case; codes as they are).
  static bool matches(const Row& row, const QString& q);
  // The entries of an account's menu, in order, as the user's rights allow.
  static QStringList menuEntries(const Row& row);
  // Archives or deletes the account after asking; restores one without asking.
  void remove(const Row& row);
  void restore(const Row& row);

private:
  QWidget* build(const QVariant& rows);
  void redrawGroups();
  QWidget* group(const QString& title, const QList<Row>& rows, bool withTotal);
  QWidget* accountRow(const Row& row, bool wide);
  QToolButton* menuButton(const Row& row, bool wide);
  void arrange(bool wide);
  void retranslate();
  QString _filter = QStringLiteral("all");
  QString _q;
  QVariantList _rows;
  FilterChipsRow* _chips;
  QComboBox* _typeBox;
  SearchField* _search;
  QWidget* _filterRow;
  QLabel* _hint;
  LiveView* _live;
  QPointer<QWidget> _groups;
  WideWatch* _watch;
  QPushButton* _add = nullptr;
};
