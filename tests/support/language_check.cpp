#include "support/language_check.h"

#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QLocale>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>

#include "core/lang.h"
#include "core/text_sense.h"
#include "support/shown_texts.h"
#include "support/screen_checks.h"

const QList<StayEnglish>& stayEnglish() {
  // Each with the words that keep it English; a text listed here is never a fault, a phrase or
  // word listed here is no fault inside a longer text.
  static const QList<StayEnglish> list{
      {QStringLiteral("name@example.com"), QStringLiteral("a sample e-mail address reads the same in every language")},
      {QStringLiteral("Last seen"), QStringLiteral("the words \"Last seen \" and \" device(s)\" are not translated")},
      {QStringLiteral("device(s)"), QStringLiteral("the words \"Last seen \" and \" device(s)\" are not translated")},
      {QString(), QStringLiteral("a shortcut's key text is shown as it is in every language"), QStringLiteral("keyCap")},
      {QStringLiteral("Data & sync, backup"), QStringLiteral("the manual's section titles are given in both languages, this one as it stands")},
      {QStringLiteral("Lists CSV ya Excel mein download karein"),
       QStringLiteral("the manual's section titles are given in both languages, this one as it stands")},
      {QString(), QStringLiteral("the error text of the sign-in screen is shown as stored, not passed through tr"),
       QStringLiteral("loginErrorText")},
      {QString(), QStringLiteral("the load-more footer's count is \"shown\" of \"total\" \" shown\", not through tr"),
       QStringLiteral("shownCount")},
      {QString(), QStringLiteral("the receipt card shows the receipt's footer as it is, as the printed receipt does"),
       QStringLiteral("receiptFooter")},
      // Kept in English by the dictionary although no Roman Urdu sentence of it uses their words.
      {QStringLiteral("Menu"), QStringLiteral("the menu button's name, as the program's Roman Urdu says \"menu\" for it")},
      {QStringLiteral("IBAN"), QStringLiteral("the bank's own abbreviation, printed so on every bank document")},
      {QStringLiteral("Account title"), QStringLiteral("the bank's name for the account holder's name, used so by every bank")},
      {QStringLiteral("Strip (patta)"), QStringLiteral("names the level in both words on purpose")},
  };
  return list;
}

namespace {

// Words of a text: letters and digits with what joins them, punctuation at their edges dropped.
QStringList wordsOf(const QString& text) {
  static const QRegularExpression space(QStringLiteral("\\s+"));
  static const QRegularExpression edges(QStringLiteral("^[^\\w&%#+]+|[^\\w&%#+)]+$"));
  QStringList out;
  for (QString w : text.split(space, Qt::SkipEmptyParts)) {
    w.remove(edges);
    if (!w.isEmpty()) out << w;
  }
  return out;
}

QString normal(const QString& text) { return wordsOf(text).join(QLatin1Char(' ')); }

QStringList lettersWords(const QString& text) {
  static const QRegularExpression letters(QStringLiteral("[A-Za-z]+"));
  static const QRegularExpression braces(QStringLiteral("\\{[^}]*\\}"));
  QString t = text;
  t.remove(braces);
  QStringList out;
  for (auto it = letters.globalMatch(t); it.hasNext();) out << it.next().captured().toLower();
  return out;
}

constexpr int kMostPhraseWords = 12;

struct Index {
  QHash<QString, QString> exact;    // a translated English text (as normal()) to its Roman Urdu
  struct Template {
    QRegularExpression english, urdu;
    QString key;
  };
  QList<Template> templates;
  QHash<QString, QString> phrases;  // translated English phrases that no Roman Urdu text holds
  QSet<QString> words;              // English words that no Roman Urdu text uses
  QSet<QString> stay;               // normal() of texts that stay English
  QSet<QString> stayWords;          // lower-case words that stay English
  QList<QRegularExpression> stayPhrases;  // phrases of more than one word that stay English
  QSet<QString> translatedWords;  // lower-case words of the Roman Urdu texts that differ from their English
};

QRegularExpression templateRe(const QString& text) {
  static const QRegularExpression braces(QStringLiteral("\\{[^}]*\\}"));
  QString re;
  qsizetype at = 0;
  for (auto it = braces.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    re += QRegularExpression::escape(text.mid(at, m.capturedStart() - at));
    re += QStringLiteral("(.+?)");
    at = m.capturedEnd();
  }
  re += QRegularExpression::escape(text.mid(at));
  return QRegularExpression(QLatin1Char('^') + re + QLatin1Char('$'));
}

const Index& index() {
  static const Index idx = [] {
    Index x;
    const QHash<QString, QString>& dict = Lang::dictionary();
    QSet<QString> urduWords;
    QList<QPair<QString, QString>> templates;
    for (auto it = dict.cbegin(); it != dict.cend(); ++it)
      for (const QString& l : lettersWords(it.value())) {
        urduWords.insert(l);
        if (normal(it.key().section(kSenseMark, 0, 0)) != normal(it.value())) x.translatedWords.insert(l);
      }
    for (const StayEnglish& s : stayEnglish()) {
      if (!s.where.isEmpty()) continue;
      x.stay.insert(normal(s.text));
      if (!s.text.contains(QLatin1Char(' '))) x.stayWords.insert(s.text.toLower().remove(QRegularExpression(QStringLiteral("[^a-z]"))));
      else
        x.stayPhrases << QRegularExpression(QStringLiteral("\\b") + QRegularExpression::escape(s.text.simplified()) +
                                            QStringLiteral("\\b"));
    }
    // In the order of their keys, not the hash's (which changes from run to run), so that a text
    // two rows could have made is always named after the same one and a finding reads alike in
    // every run.
    QStringList keys = dict.keys();
    keys.sort();
    for (const QString& key : keys) {
      // A row for one sense of a text ("Open" of a quotation) reads as the text itself.
      const QString en = key.section(kSenseMark, 0, 0);
      const QString ur = dict.value(key);
      if (normal(en) == normal(ur) || x.stay.contains(normal(en))) continue;
      for (const QString& l : lettersWords(en))
        if (l.size() >= 4 && !urduWords.contains(l)) x.words.insert(l);
      if (en.contains(QLatin1Char('{'))) {
        templates << qMakePair(en, ur);
        continue;
      }
      const QString n = normal(en);
      // "Sign out?" reads as "Sign out", which the dictionary keeps as it is.
      if (n.isEmpty() || dict.value(n) == n) continue;
      // "Sign out?" and "Sign out" read alike; the text as written decides first.
      if (!x.exact.contains(n) || n == en.simplified()) x.exact.insert(n, ur);
      const int count = int(n.count(QLatin1Char(' '))) + 1;
      if (count >= 2 && count <= kMostPhraseWords) x.phrases.insert(n, ur);
    }
    for (const QString& w : x.stayWords) x.words.remove(w);
    // The toolkit's own widgets (a calendar's bar and its list of months) write the months' and
    // days' names from the system's locale, for which the dictionary has no rows: English words
    // all the same.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (int m = 1; m <= 12; ++m) x.words.insert(english.standaloneMonthName(m, QLocale::LongFormat).toLower());
    for (int d = 1; d <= 7; ++d) x.words.insert(english.standaloneDayName(d, QLocale::LongFormat).toLower());
    // Only templates whose own words are English that Roman Urdu never uses: "{a} {b}" would
    // match any text, and "{n} sales" a Roman Urdu sentence that ends in the loanword.
    for (const auto& [en, ur] : templates) {
      bool english = false;
      for (const QString& l : lettersWords(en)) english = english || x.words.contains(l);
      if (english) x.templates << Index::Template{templateRe(en.simplified()), templateRe(ur.simplified()), en};
    }
    return x;
  }();
  return idx;
}

QString quoted(const QString& s) {
  QString one = s.simplified();
  if (one.size() > 70) one = one.left(67) + QStringLiteral("...");
  return QLatin1Char('"') + one + QLatin1Char('"');
}

}  // namespace

QStringList languageFaultsOf(const QString& text) {
  QStringList out;
  const Index& x = index();
  const QString n = normal(text);
  if (n.isEmpty() || x.stay.contains(n)) return out;
  // A text the dictionary keeps as it is, as written, is Roman Urdu too when Roman Urdu uses its
  // words (the shop's words: "Bill", "Stock"); one whose words no translated text uses is English
  // the dictionary forgot, unless it is listed as staying English.
  if (auto same = Lang::dictionary().constFind(text.simplified());
      same != Lang::dictionary().cend() && same.value() == same.key()) {
    QStringList english;
    for (const QString& l : lettersWords(text))
      if (l.size() > 1 && !x.translatedWords.contains(l) && !x.stayWords.contains(l) && !english.contains(l)) english << l;
    if (!english.isEmpty())
      out << QStringLiteral("%1 is kept in English by the dictionary, and no Roman Urdu text uses: %2")
                 .arg(quoted(text), english.join(QStringLiteral(", ")));
    return out;
  }
  if (auto it = x.exact.constFind(n); it != x.exact.cend()) {
    out << QStringLiteral("%1 is English (Roman Urdu: %2)").arg(quoted(text), quoted(it.value()));
    return out;
  }
  const QString simple = text.simplified();
  for (const Index::Template& t : x.templates)
    if (t.english.match(simple).hasMatch() && !t.urdu.match(simple).hasMatch()) {
      out << QStringLiteral("%1 is English, made from %2").arg(quoted(text), quoted(t.key));
      return out;
    }
  const QStringList w = wordsOf(text);
  QSet<QString> found;
  for (int i = 0; i < w.size(); ++i)
    for (int len = qMin(kMostPhraseWords, int(w.size()) - i); len >= 2; --len) {
      const QString gram = w.mid(i, len).join(QLatin1Char(' '));
      if (x.phrases.contains(gram) && !x.stay.contains(gram)) {
        found.insert(gram);
        out << QStringLiteral("%1 holds the English %2 (Roman Urdu: %3)").arg(quoted(text), quoted(gram), quoted(x.phrases.value(gram)));
        i += len - 1;
        break;
      }
    }
  if (!out.isEmpty()) return out;
  // The words of a phrase that stays English are no fault inside a longer text either.
  QString rest = text.simplified();
  for (const QRegularExpression& phrase : x.stayPhrases) rest.remove(phrase);
  QStringList english;
  for (const QString& l : lettersWords(rest))
    if (x.words.contains(l) && !english.contains(l)) english << l;
  if (!english.isEmpty())
    out << QStringLiteral("%1 has English words: %2").arg(quoted(text), english.join(QStringLiteral(", ")));
  // A day written with the short English month ("18 Dec", "01 May 2028"): words too short for the
  // check above, and "Mar" or "Jun" may be a syllable of Roman Urdu elsewhere.
  static const QRegularExpression shortMonth(
      QStringLiteral("\\b\\d{1,2}\\s+(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)\\b"));
  QStringList months;
  for (auto it = shortMonth.globalMatch(rest); it.hasNext();)
    if (const QString m = it.next().captured(1); !months.contains(m)) months << m;
  if (!months.isEmpty())
    out << QStringLiteral("%1 names the month in English: %2").arg(quoted(text), months.join(QStringLiteral(", ")));
  return out;
}

namespace {
// Whether w is in the place: "a/b/c" is a widget named c, or inside one, that is inside one named
// b, inside one named a.
bool isIn(const QWidget* w, const QString& place) {
  const QStringList names = place.split(QLatin1Char('/'));
  qsizetype at = names.size() - 1;
  for (const QWidget* p = w; p && at >= 0; p = p->parentWidget())
    if (p->objectName() == names[at]) --at;
  return at < 0;
}

// A text that stays English where it is shown (an entry of stayEnglish() with a place); a listed
// text with "{...}" stands for any text it is filled into.
bool staysEnglishIn(const QWidget* w, const QString& text) {
  for (const StayEnglish& s : stayEnglish()) {
    if (s.where.isEmpty() || !w || !isIn(w, s.where)) continue;
    if (s.text.isEmpty() || normal(s.text) == normal(text)) return true;
    if (s.text.contains(QLatin1Char('{')) && templateRe(s.text.simplified()).match(text.simplified()).hasMatch())
      return true;
  }
  return false;
}
}  // namespace

static QStringList languageFaultsNow(QWidget* root) {
  QStringList out;
  const auto judge = [&out](const QString& where, const QString& text) {
    for (const QString& f : languageFaultsOf(text)) out << where + QStringLiteral(": ") + f;
  };
  for (QWidget* window : shownWindows(root)) {
    if (!window->windowTitle().isEmpty() && !staysEnglishIn(window, window->windowTitle()))
      judge(widgetPath(window) + QStringLiteral(" title"), window->windowTitle());
    for (const ShownText& t : shownTexts(window))
      if (t.kind != QLatin1String("field") && !staysEnglishIn(t.widget, t.full)) judge(widgetPath(t.widget), t.full);
    for (const ShownWidget& sw : shownWidgets(window)) {
      const QWidget* w = sw.widget;
      if (!w->toolTip().isEmpty()) judge(widgetPath(w) + QStringLiteral(" tooltip"), w->toolTip());
      if (const auto* c = qobject_cast<const QComboBox*>(w))
        for (int i = 0; i < c->count(); ++i)
          if (!staysEnglishIn(w, c->itemText(i))) judge(widgetPath(w) + QStringLiteral(" entry"), c->itemText(i));
      if (const auto* m = qobject_cast<const QMenu*>(w))
        for (const QAction* a : m->actions())
          if (a->isVisible() && !a->isSeparator()) judge(widgetPath(w) + QStringLiteral(" entry"), a->text());
    }
  }
  out.removeDuplicates();
  return out;
}

QStringList leftInRomanUrdu(QWidget* root) {
  // The Roman Urdu texts that read otherwise in English and are no English text themselves.
  static const QSet<QString> urdu = [] {
    QSet<QString> english, out;
    const QHash<QString, QString>& dict = Lang::dictionary();
    for (auto it = dict.cbegin(); it != dict.cend(); ++it) english.insert(normal(it.key().section(kSenseMark, 0, 0)));
    for (auto it = dict.cbegin(); it != dict.cend(); ++it) {
      const QString ur = normal(it.value());
      if (!ur.isEmpty() && !it.value().contains(QLatin1Char('{')) && !english.contains(ur)) out.insert(ur);
    }
    return out;
  }();
  QStringList out;
  for (QWidget* window : shownWindows(root))
    for (const ShownText& t : shownTexts(window))
      if (t.kind != QLatin1String("field") && urdu.contains(normal(t.full)))
        out << widgetPath(t.widget) + QStringLiteral(": ") + quoted(t.full) + QStringLiteral(" is Roman Urdu");
  out.removeDuplicates();
  return out;
}

QStringList languageFaults(QWidget* root) { return settledFaults(root, languageFaultsNow); }
