#pragma once
#include <QString>
#include <QWidget>
#include <functional>

#include "selling/date_range_choice.h"

class KeyedBox;
class LiveView;
class MenuPageBar;
class PageHead;
class SectionList;

// One section of the accounts screen: key, title, icon and subtitle.
struct AccountsSection {
  QString key;
  QString title;
  QString icon;
  QString subtitle;
};

// The one screen of the shop's books: overview, entries, loans, chart of accounts, journal or
// statements, chosen by the key it opens with. A user without the "accounts" right gets a
// no-access page and nothing is asked of the books.
class AccountsScreen : public QWidget {
  Q_OBJECT
public:
  explicit AccountsScreen(const QString& section, QWidget* parent = nullptr);

  static const QList<AccountsSection>& sections();
  QString section() const { return _section; }
  // Shows another section in place; the title the shell gave the page stays.
  void setSection(const QString& key);
  // The shown section's view, or none on the no-access page.
  QWidget* body() const;

private:
  void arrange(bool wide);
  QString _section;
  PageHead* _head = nullptr;
  MenuPageBar* _bar = nullptr;
  QWidget* _barBox = nullptr;
  KeyedBox* _box = nullptr;
};

// The overview: quick entry buttons, the period, six figures, the money accounts, the period's
// result and the books check.
class OverviewView : public QWidget {
  Q_OBJECT
public:
  explicit OverviewView(std::function<void(const QString&)> onSection, QWidget* parent = nullptr);
  const DateRangeChoice& range() const { return _range; }
  void setRange(const DateRangeChoice& range);
  LiveView* live() const;

private:
  void showLive();
  QWidget* build(const QVariant& data);
  std::function<void(const QString&)> _onSection;
  DateRangeChoice _range;
  KeyedBox* _box;
};
