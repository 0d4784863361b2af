#pragma once
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// What a number field takes, and the words for what it does not. Every key typed stays in the
// field as typed: the rule never takes a character out or puts one in, it says under the field
// what is wrong, and a form saves nothing while one of its number fields is refused.
struct NumberRule {
  // The figure's name as the service's refusals name it ("Quantity", "Cost"); the words for a
  // minus or a figure above the limit are the service's own: "Cost cannot be negative".
  QString name = QStringLiteral("Amount");
  bool negative = false;   // a figure below 0 is taken
  bool whole = false;      // only a whole number is taken
  bool required = false;   // a blank field is refused on saving, with `blank`
  bool aboveZero = false;  // 0 is refused on saving, with `blank`
  // The largest figure taken, and the least (negative fields) as its minus.
  double largest = 1e9;
  // Read at each judgement in place of `largest`, when set (a count whose smallest units must
  // stay within the service's limit).
  std::function<double()> largestNow;
  // English words of a screen's own in place of the usual ones, shown through the language.
  QString notNumber;   // usual: "Enter a number, like 35.50", or `notWhole`'s words when whole
  QString belowZero;   // usual: "<name> cannot be negative"
  QString tooLarge;    // usual: "<name> cannot be more than <largest>"
  QString notWhole;    // usual: "Enter a whole number"
  QString blank;       // usual: "Enter an amount"
  // A further check of a figure that passed the rest: translated words, empty when taken.
  std::function<QString(double)> more;

  // The accounts' amount: above 0 and within the books' limit, in the books' words.
  static NumberRule amount();
  // A payment's amount in the payment sheets: as amount(), above the service's limit in its usual
  // words ("Amount cannot be more than 1,000,000,000").
  static NumberRule payment();
  // A count of stock typed in a packing level of `size` smallest units ("level", named as the
  // medicine names it, of "unit"): no minus, up to the service's 1,000,000,000 smallest units,
  // and whole smallest units, since a smallest unit is not split.
  static NumberRule stockCount(int size, const QString& level, const QString& unit);

  // The translated words for this text, empty when it is taken. While typing (`final` false) a
  // blank field or a lone "-", "." or "-." is a figure not yet typed and gets no words.
  QString judge(const QString& text, bool final = true) const;
  // Every text judge() can give of its own (not those of `more`), translated: what the room
  // under the field keeps its height for.
  QStringList sayings() const;
  // The figure of a taken text: 0 for a blank field; none when the text is refused.
  std::optional<double> read(const QString& text) const;
};

// A number field of the screen kit: binds a line edit to its rule. Every key gets in, the text
// is judged after each change and the words go under the field (its FieldBox or TextField, or
// wherever `say` puts them), where they stay until the text is mended. A screen checks its
// fields before it saves: check() shows the words of a refused text and tells whether it passed.
class NumberInput : public QObject {
  Q_OBJECT
public:
  // Binds `field` (once; binding again changes the rule) and judges what it holds now.
  static NumberInput* attach(QLineEdit* field, NumberRule rule);
  // The binding of `field`, none when it has none.
  static NumberInput* of(const QLineEdit* field);
  // Checks every bound field shown inside `root`, as check() does; true when all passed.
  static bool checkAll(QWidget* root);
  // What a form checks before it saves: every bound field shown inside `root`, as checkAll()
  // does, and the words shown under any other field there (a figure held at its limit). True
  // when nothing stands in the way; otherwise the first field at fault is scrolled into view
  // with its words and takes the focus.
  static bool readyToSave(QWidget* root);

  QLineEdit* field() const { return _field; }
  const NumberRule& rule() const { return _rule; }
  void setRule(NumberRule rule);
  // Where the words go for a field with no frame of the kit (empty words: clear them).
  void setSay(std::function<void(const QString&)> say) { _say = std::move(say); }

  // Judges the text as a save reads it, shows its words (over any other words under the field)
  // and returns whether it was taken.
  bool check();
  // The figure typed, when it is taken (0 for a blank field).
  std::optional<double> value() const;
  // The words the field shows now from this rule, translated; empty when none.
  QString said() const { return _said; }

private:
  NumberInput(QLineEdit* field, NumberRule rule);
  void judgeTyped();
  // The room under the field keeps its height for what the rule says.
  void remeasure();
  void show(const QString& words, bool over);
  QString shownNow() const;

  QPointer<QLineEdit> _field;
  NumberRule _rule;
  std::function<void(const QString&)> _say;
  QString _said;
  // The text the last check() judged, until the text changes.
  std::optional<QString> _checked;
};
