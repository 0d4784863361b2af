#pragma once
#include <QDate>
#include <QList>
#include <QString>

// A period to filter records by: Today, This week (from Monday), This month, All, or a custom
// range of days. A preset works its days out from the clock whenever they are read, so a
// screen left open past midnight moves with the calendar; a custom range keeps its days.
// Choices are told apart by their label (the untranslated text).
class DateRangeChoice {
public:
  static DateRangeChoice today();
  static DateRangeChoice thisWeek();
  static DateRangeChoice thisMonth();
  // Where All reaches. The sales, reports and books screens date it from 1 January 2000 to
  // today; a list that only ever sends the request's open ends gives it no days at all, so its
  // range picker opens on nothing. Either way the request texts are empty.
  enum class AllDays { from2000, none };
  static DateRangeChoice allTime(AllDays days = AllDays::from2000);
  // The four presets in order: Today, This week, This month, All.
  static QList<DateRangeChoice> standard(AllDays days = AllDays::from2000);
  // A picked range, labelled "03 Mar to 15 Mar"; the days are put in order.
  static DateRangeChoice custom(const QDate& from, const QDate& to);
  // Today's local date, from the program's clock.
  static QDate _today();

  // The chip's text: "Today", "This week", "This month", "All", or the custom range's text.
  QString label() const { return _label; }
  // The label as the chip shows it in the language on now; a custom range's days name their
  // months in it too.
  QString shownLabel() const;
  QDate from() const;
  QDate to() const;
  // All, with or without days.
  bool all() const { return _kind == Kind::all || _kind == Kind::open; }
  bool isCustom() const { return _kind == Kind::custom; }
  // The request's "from" and "to" (YYYY-MM-DD); empty for All.
  QString fromYmd() const;
  QString toYmd() const;

  bool operator==(const DateRangeChoice& other) const { return _label == other._label; }

private:
  enum class Kind { today, week, month, all, open, custom };
  DateRangeChoice(Kind kind, const QString& label, const QDate& from = {}, const QDate& to = {})
      : _kind(kind), _label(label), _from(from), _to(to) {}
  Kind _kind;
  QString _label;
  QDate _from;
  QDate _to;
};
