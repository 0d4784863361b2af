/*
 * Describes a span of days for filtering, either as a kind such as this week or as two fixed days.
 * The kind is stored and from() and to() work out its days from the clock on each call, so a
 * choice kept past midnight moves on by itself, while a custom one stays put. The label stays
 * English to identify the choice, and shownLabel() gives the translated text.
 */
#include "selling/date_range_choice.h"

#include "core/clock.h"
#include "core/fmt.h"
#include "core/lang.h"

DateRangeChoice DateRangeChoice::today() { return {Kind::today, QStringLiteral("Today")}; }
DateRangeChoice DateRangeChoice::thisWeek() { return {Kind::week, QStringLiteral("This week")}; }
DateRangeChoice DateRangeChoice::thisMonth() { return {Kind::month, QStringLiteral("This month")}; }
// AllDays::none gives a choice without dates; otherwise it runs from a fixed early day to today.
DateRangeChoice DateRangeChoice::allTime(AllDays days) {
  return {days == AllDays::none ? Kind::open : Kind::all, QStringLiteral("All")};
}

QList<DateRangeChoice> DateRangeChoice::standard(AllDays days) {
  return {today(), thisWeek(), thisMonth(), allTime(days)};
}

namespace {
// A day of the label, which tells choices apart whatever the language: English, and as
// Fmt::shortDate leaves out the year of this year.
QString labelDay(const QDate& day) {
  const QString full = Fmt::englishDate(Fmt::ymd(day));
  // Cutting at the last space relies on the year coming last in the English date.
  return day.year() == DateRangeChoice::_today().year() ? full.left(full.lastIndexOf(QLatin1Char(' '))) : full;
}
}  // namespace

DateRangeChoice DateRangeChoice::custom(const QDate& from, const QDate& to) {
  // The days may come in either order; the earlier becomes the start.
  const QDate first = std::min(from, to);
  const QDate last = std::max(from, to);
  const QString label = labelDay(first) + QStringLiteral(" to ") + labelDay(last);
  return {Kind::custom, label, first, last};
}

QString DateRangeChoice::shownLabel() const {
  if (_kind != Kind::custom) return ::tr(_label);
  return ::tr(QStringLiteral("{from} to {to}"),
              {{QStringLiteral("from"), Fmt::shortDate(Fmt::ymd(_from))}, {QStringLiteral("to"), Fmt::shortDate(Fmt::ymd(_to))}});
}

QDate DateRangeChoice::_today() { return Clock::now().date(); }

QDate DateRangeChoice::from() const {
  const QDate t = _today();
  switch (_kind) {
    case Kind::today: return t;
    // Qt counts Monday as 1, so a Wednesday (3) goes back two days to Monday.
    case Kind::week: return t.addDays(-(t.dayOfWeek() - 1));
    case Kind::month: return QDate(t.year(), t.month(), 1);
    case Kind::all: return QDate(2000, 1, 1);
    case Kind::open: return {};
    case Kind::custom: break;
  }
  return _from;
}

// Week and month end today, not on their last day.
QDate DateRangeChoice::to() const {
  if (_kind == Kind::open) return {};
  return _kind == Kind::custom ? _to : _today();
}

// An all() choice gives empty text, whatever from() answers.
QString DateRangeChoice::fromYmd() const { return all() ? QString() : Fmt::ymd(from()); }
QString DateRangeChoice::toYmd() const { return all() ? QString() : Fmt::ymd(to()); }
