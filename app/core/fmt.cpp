/*
 * Turns figures, dates and times into display text, and reads date and time texts back. Grouped
 * figures come from number(), which money() and rate() build on; the date texts pass through
 * parse() first, so an unreadable date ends as "-", or as nothing for a weekday. Month names go
 * through the dictionary except in the English forms. The current time comes from Clock, so a
 * fixed time also governs shortDate() and the "ago" texts.
 */
#include "core/fmt.h"

#include <QRegularExpression>
#include <cmath>

#include "core/clock.h"
#include "core/lang.h"

namespace {
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Monday first, matching QDate::dayOfWeek(), which counts from 1 for Monday to 7 for Sunday.
const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

QString pad(int v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); }

QString textOf(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  return asStr(v);
}
}  // namespace

QString Fmt::number(double value, std::optional<int> decimals) {
  const double v = std::isfinite(value) ? value : 0.0;
  int places = 0;
  if (decimals) {
    places = qBound(0, *decimals, 15);
  } else {
    const double f = v - std::trunc(v);
    // Without a given count, a fraction below 0.005 is dropped: 12.004 gives "12", while 12.5
    // gives "12.50".
    places = (f != 0 && std::fabs(f) >= 0.005) ? 2 : 0;
  }
  // Qt's fixed-point conversion rounds the exact binary value, halves away from zero.
  const QString text = QString::number(std::fabs(v), 'f', places);
  const qsizetype point = text.indexOf(QLatin1Char('.'));
  const QString whole = point < 0 ? text : text.left(point);
  QString out;
  out.reserve(text.size() + whole.size() / 3 + 1);
  for (qsizetype i = 0; i < whole.size(); ++i) {
    // A comma goes wherever the digits left are a multiple of three: 1234567 gets one at i = 1
    // (six left) and i = 4 (three left), giving "1,234,567". The sign is kept out until the end;
    // counted as a digit, it would turn -123 into "-,123".
    if (i > 0 && (whole.size() - i) % 3 == 0) out += QLatin1Char(',');
    out += whole.at(i);
  }
  if (point >= 0) out += text.mid(point);
  if (v < 0) out.prepend(QLatin1Char('-'));
  return out;
}

QString Fmt::money(const QVariant& value, const QString& currency) {
  return currency + QLatin1Char(' ') + number(asDouble(value));
}

QString Fmt::rate(double value) {
  const double v = std::isfinite(value) ? std::round(value * 1e6) / 1e6 : 0.0;
  // After rounding to six places, v * 100 is either whole or at least 0.0001 away from whole, so
  // the tolerance absorbs only floating-point noise. 12.5 takes this way and gives "12.50"; 0.125
  // falls through and gives "0.125".
  if (std::fabs(v * 100.0 - std::round(v * 100.0)) < 1e-6) return number(v);
  return _trim(number(v, 6));
}

QString Fmt::moneyWhole(const QVariant& value, const QString& currency) {
  return currency + QLatin1Char(' ') + number(asDouble(value), 0);
}

QString Fmt::qty(const QVariant& value) {
  const double v = asDouble(value);
  const double r = std::round(v);
  // A quantity within 0.0001 of a whole number loses its decimals: 2.99999 gives "3", while 2.5
  // becomes "2.50" and is trimmed to "2.5".
  if (std::fabs(v - r) < 1e-4) return QString::number(qint64(r));
  return _trim(QString::number(v, 'f', 2));
}

QString Fmt::percent(const QVariant& value) { return QString::number(asDouble(value), 'f', 1); }

QString Fmt::compact(double value) {
  const double v = std::isfinite(value) ? value : 0.0;
  const QString sign = v < 0 ? QStringLiteral("-") : QString();
  const double a = std::fabs(v);
  if (a >= 1000000) return sign + _trim(QString::number(a / 1000000, 'f', 1)) + QLatin1Char('M');
  if (a >= 1000) return sign + _trim(QString::number(a / 1000, 'f', 1)) + QLatin1Char('k');
  // Below 1000 a decimal is kept only for a single-digit figure: 7.5 stays "7.5", 12.3 becomes
  // "12".
  const int places = (a < 10 && a != std::floor(a)) ? 1 : 0;
  return sign + _trim(QString::number(a, 'f', places));
}

QString Fmt::_trim(const QString& text) {
  // Without a point the zeros at the end are part of the figure: "100" must not become "1".
  if (!text.contains(QLatin1Char('.'))) return text;
  QString t = text;
  while (t.endsWith(QLatin1Char('0'))) t.chop(1);
  if (t.endsWith(QLatin1Char('.'))) t.chop(1);
  return t;
}

QDate Fmt::parse(const QVariant& text) {
  // Only the strict YYYY-MM-DD form: Qt's own ISO reader also takes other separators.
  static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
  const QString t = textOf(text);
  if (t.size() < 10) return {};
  // Only the first ten characters count, so a date followed by a time is read as its date.
  const auto m = re.match(t.left(10));
  if (!m.hasMatch()) return {};
  // An impossible day such as 2024-02-30 matches the pattern but makes an invalid QDate, so
  // callers test isValid().
  return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

namespace {
// The month as a person reads it in the language in force: Roman Urdu has no customary short
// names for the months, so its dates name them whole ("05 Maarch 2024").
QString shownMonth(int month) { return ::tr(QString::fromLatin1(kMonths[month - 1])); }

QString dayMonthYear(const QDate& d, const QString& month) {
  return pad(d.day(), 2) + QLatin1Char(' ') + month + QLatin1Char(' ') + QString::number(d.year());
}
}  // namespace

QString Fmt::date(const QVariant& text) {
  const QDate d = parse(text);
  if (!d.isValid()) return QStringLiteral("-");
  return dayMonthYear(d, shownMonth(d.month()));
}

QString Fmt::englishDate(const QVariant& text) {
  const QDate d = parse(text);
  if (!d.isValid()) return QStringLiteral("-");
  return dayMonthYear(d, QString::fromLatin1(kMonths[d.month() - 1]));
}

QString Fmt::shortDate(const QVariant& text) {
  const QDate d = parse(text);
  if (!d.isValid()) return QStringLiteral("-");
  // "05 Mar" in the year of today, "05 Mar 2024" in any other: without its year a day of another
  // year reads as this year's (last December's sales as this month's).
  if (d.year() != Clock::now().date().year()) return date(text);
  return pad(d.day(), 2) + QLatin1Char(' ') + shownMonth(d.month());
}

QString Fmt::weekday(const QVariant& text) {
  const QDate d = parse(text);
  return d.isValid() ? weekday(d.dayOfWeek()) : QString();
}

QString Fmt::weekday(int dayOfWeek) {
  return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromLatin1(kDays[dayOfWeek - 1]) : QString();
}

QString Fmt::month(int month) {
  return month >= 1 && month <= 12 ? QString::fromLatin1(kMonths[month - 1]) : QString();
}

QString Fmt::ymd(const QDate& date) {
  // Padded to the form parse() reads, since ago() and agoShown() send their dates back through it.
  // An invalid date gives "0000-00-00", which parse() turns down.
  return pad(date.year(), 4) + QLatin1Char('-') + pad(date.month(), 2) + QLatin1Char('-') + pad(date.day(), 2);
}

QString Fmt::ymd(const QDateTime& time) { return ymd(time.toLocalTime().date()); }

QDateTime Fmt::parseTime(const QVariant& text) {
  static const QRegularExpression datePart(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}"));
  QString t = textOf(text).trimmed();
  if (t.isEmpty()) return {};
  if (!t.contains(QLatin1Char('T'))) {
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    // Only the first blank, the one between date and time, is replaced; the trimming above keeps a
    // leading blank from being taken for it.
    if (blank >= 0) t[blank] = QLatin1Char('T');
  }
  if (!datePart.match(t).hasMatch()) return {};
  const QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
  if (!dt.isValid()) return {};
  // A text without an offset is read as local time already; one with "Z" or an offset is converted
  // to it.
  return dt.timeSpec() == Qt::LocalTime ? dt : dt.toLocalTime();
}

namespace {
// ago()'s text as a dictionary pattern with its number as {n}; a date past a week is no pattern.
struct Ago {
  QString pattern;
  qint64 n = 0;
};

std::optional<Ago> agoPattern(const QDateTime& time) {
  if (!time.isValid()) return Ago{QStringLiteral("never")};
  const qint64 seconds = time.msecsTo(Clock::now()) / 1000;
  // A time ahead of the clock gives negative seconds and also ends here.
  if (seconds < 60) return Ago{QStringLiteral("just now")};
  const qint64 minutes = seconds / 60;
  if (minutes < 60) return Ago{QStringLiteral("{n} min ago"), minutes};
  // Each division drops the remainder, so 90 minutes read as "1 h ago" and 47 hours as "1 day
  // ago".
  const qint64 hours = minutes / 60;
  if (hours < 24) return Ago{QStringLiteral("{n} h ago"), hours};
  const qint64 days = hours / 24;
  if (days == 1) return Ago{QStringLiteral("1 day ago")};
  if (days < 7) return Ago{QStringLiteral("{n} days ago"), days};
  // From seven full days on, the callers write the date instead.
  return std::nullopt;
}
}  // namespace

QString Fmt::ago(const QDateTime& time) {
  const std::optional<Ago> a = agoPattern(time);
  if (!a) return englishDate(ymd(time));
  return QString(a->pattern).replace(QStringLiteral("{n}"), QString::number(a->n));
}

QString Fmt::agoShown(const QDateTime& time) {
  const std::optional<Ago> a = agoPattern(time);
  if (!a) return date(ymd(time));
  // The pattern is looked up with {n} still in it, so one dictionary row serves every number.
  return ::tr(a->pattern, {{QStringLiteral("n"), a->n}});
}

std::optional<double> Fmt::change(double now, double before) {
  // A rise from zero has no percentage; otherwise 150 after 120 gives 25.
  if (before == 0) return std::nullopt;
  return (now - before) / before * 100;
}
