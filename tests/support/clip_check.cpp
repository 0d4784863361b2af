/*
 * Measures a shown widget tree and gives back one line of text per fault: text that does not fit
 * its label, button or field, and siblings lying over each other. walk goes down the tree and
 * picks the check by widget type, each check appending to one shared list. clippedTextFaults looks
 * at the view as it stands; clippedTextFaultsAtSizes repeats that in two languages at two window
 * sizes, and also reports a window that stays larger than asked. The checks see only visible
 * widgets, so the root has to be showing first.
 */
#include "support/clip_check.h"

#include <QAbstractButton>
#include <QDir>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QTest>
#include <QTextDocument>
#include <QWidget>

#include "core/lang.h"
#include "support/screen_checks.h"

namespace {

// Names a widget so that it can be found from a fault line: its object name with the class, or the
// class alone, after the nearest named ancestor. A button "ok" inside "sheet" reads
// "sheet/ok(QPushButton)".
QString nameOf(const QWidget* w) {
  QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                           : w->objectName() + QLatin1Char('(') +
                                                 QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(')');
  // The loop returns at the first named ancestor, so at most one level of context is added.
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (!p->objectName().isEmpty()) return p->objectName() + QLatin1Char('/') + name;
  return name;
}

// Widgets let off the text checks because their full text may be wider than they are. The class
// name has to match exactly, so a subclass with its own Q_OBJECT needs the mayElide property
// instead.
bool mayElide(const QWidget* w) {
  if (w->property("mayElide").toBool()) return true;
  const QByteArray cls = w->metaObject()->className();
  return cls == "ElideLabel" || cls == "OneLine";
}

// isVisible also needs every ancestor to be visible, so nothing passes while the window is hidden.
bool shown(const QWidget* w) { return w->isVisible() && w->width() > 0 && w->height() > 0; }

// Slack for rounding between the font's measure and the style's metrics.
constexpr int kSlack = 2;

// Reports at most one fault per label, width before height. Labels that are blank, may elide or
// carry a pixmap are left out.
void checkLabel(const QLabel* l, QStringList& out) {
  const QString text = l->text();
  if (text.trimmed().isEmpty() || mayElide(l) || !l->pixmap().isNull()) return;
  const QRect box = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
  const bool rich = l->textFormat() == Qt::RichText ||
                    (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
  // Wrapped and rich text go through a QTextDocument, since font metrics alone know nothing of
  // line breaks made by wrapping or of markup.
  if (l->wordWrap() || rich) {
    QTextDocument doc;
    doc.setDefaultFont(l->font());
    doc.setDocumentMargin(0);
    if (rich) doc.setHtml(text);
    else doc.setPlainText(text);
    // A width of -1 turns wrapping off, so a rich label without word wrap is measured at its
    // natural width.
    doc.setTextWidth(l->wordWrap() ? box.width() : -1);
    const QSizeF need = doc.size();
    // A single word longer than the width cannot wrap: it is cut.
    if (doc.idealWidth() > box.width() + kSlack)
      out << QStringLiteral("%1: text \"%2\" needs %3 px of width, has %4")
                 .arg(nameOf(l), text.left(60)).arg(qCeil(doc.idealWidth())).arg(box.width());
    else if (need.height() > box.height() + kSlack)
      out << QStringLiteral("%1: text \"%2\" needs %3 px of height, has %4")
                 .arg(nameOf(l), text.left(60)).arg(qCeil(need.height())).arg(box.height());
    return;
  }
  const QFontMetrics fm(l->font());
  int width = 0;
  const QStringList lines = text.split(QLatin1Char('\n'));
  // The longest line decides the width and the number of lines the height: "ab\nabcd" needs the
  // width of "abcd" and two line heights.
  for (const QString& line : lines) width = qMax(width, fm.horizontalAdvance(line));
  const int height = fm.height() * int(lines.size());
  if (width > box.width() + kSlack)
    out << QStringLiteral("%1: text \"%2\" needs %3 px of width, has %4")
               .arg(nameOf(l), text.left(60)).arg(width).arg(box.width());
  else if (height > box.height() + kSlack + 2)
    out << QStringLiteral("%1: text \"%2\" needs %3 px of height, has %4")
               .arg(nameOf(l), text.left(60)).arg(height).arg(box.height());
}

void checkButton(const QAbstractButton* b, QStringList& out) {
  if (b->text().trimmed().isEmpty() || mayElide(b)) return;
  // The size hint counts the style's padding and any icon as well as the text. With a hint of 120
  // px, a button 118 px wide passes and one 117 px wide is reported.
  const QSize hint = b->sizeHint();
  if (hint.width() > b->width() + kSlack)
    out << QStringLiteral("%1: button \"%2\" needs %3 px of width, has %4")
               .arg(nameOf(b), b->text().left(60)).arg(hint.width()).arg(b->width());
  else if (QFontMetrics(b->font()).height() > b->height())
    out << QStringLiteral("%1: button \"%2\" is %3 px high, lower than its text")
               .arg(nameOf(b), b->text().left(60)).arg(b->height());
}

void checkField(const QLineEdit* e, QStringList& out) {
  // A field scrolls its own text; it is cut only when it is lower than one line.
  if (QFontMetrics(e->font()).height() > e->height())
    out << QStringLiteral("%1: field is %2 px high, lower than its text").arg(nameOf(e)).arg(e->height());
}

// Pages of a stacked layout share one rectangle by design. Only the parent's own top layout is
// looked at, not a stack nested inside another layout.
bool inStack(const QWidget* w) {
  const QWidget* p = w->parentWidget();
  return p && qobject_cast<QStackedLayout*>(p->layout());
}

// Compares direct children only, whose geometries share the parent's coordinates. Windows, hidden
// widgets, stacked pages and those with the mayOverlap property are left out.
void checkOverlaps(const QWidget* parent, QStringList& out) {
  // A scroll area places its viewport and bars itself, so its own children are not compared; walk
  // still goes down into them.
  if (qobject_cast<const QAbstractScrollArea*>(parent)) return;
  QList<const QWidget*> kids;
  for (const QObject* o : parent->children()) {
    const auto* w = qobject_cast<const QWidget*>(o);
    if (!w || w->isWindow() || !shown(w) || w->property("mayOverlap").toBool() || inStack(w)) continue;
    kids << w;
  }
  for (int i = 0; i < kids.size(); ++i)
    for (int j = i + 1; j < kids.size(); ++j) {
      // Both sides must exceed the slack: a shared strip of 2 x 40 px passes, one of 3 x 40 px is
      // reported. Starting j after i takes each pair once.
      const QRect both = kids[i]->geometry().intersected(kids[j]->geometry());
      if (both.width() > kSlack && both.height() > kSlack)
        out << QStringLiteral("%1 and %2 overlap by %3 x %4 px")
                   .arg(nameOf(kids[i]), nameOf(kids[j]))
                   .arg(both.width())
                   .arg(both.height());
    }
}

void walk(const QWidget* w, QStringList& out) {
  // Returning here drops the whole subtree, so children of a hidden or zero-sized widget are not
  // checked.
  if (!shown(w)) return;
  if (const auto* l = qobject_cast<const QLabel*>(w)) checkLabel(l, out);
  else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) checkButton(b, out);
  else if (const auto* e = qobject_cast<const QLineEdit*>(w)) checkField(e, out);
  checkOverlaps(w, out);
  for (const QObject* o : w->children())
    if (const auto* c = qobject_cast<const QWidget*>(o); c && !c->isWindow()) walk(c, out);
}

// The chain of widgets whose least width is largest, from root down: what keeps a window from
// being as narrow as asked.
QString widestChain(const QWidget* root) {
  QStringList chain;
  const QWidget* w = root;
  for (int depth = 0; w && depth < 12; ++depth) {
    const QWidget* widest = nullptr;
    // Starting below zero lets a visible child win even when its least width is 0; on a tie the
    // earlier child stays.
    int most = -1;
    for (const QObject* o : w->children()) {
      const auto* c = qobject_cast<const QWidget*>(o);
      if (!c || c->isWindow() || !c->isVisible()) continue;
      // minimumSizeHint can be -1 when a widget has none, while minimumWidth is never negative, so
      // the larger of the two is always usable.
      const int least = qMax(c->minimumSizeHint().width(), c->minimumWidth());
      if (least > most) {
        most = least;
        widest = c;
      }
    }
    if (!widest) break;
    chain << QStringLiteral("%1 (%2 px)").arg(nameOf(widest)).arg(most);
    w = widest;
  }
  return chain.join(QStringLiteral(" > "));
}

QStringList clippedTextFaultsNow(QWidget* root) {
  QStringList out;
  if (root) walk(root, out);
  return out;
}

}  // namespace

// Checks four views: English, then "ur", each at 1366x820 and 420x600. Each fault starts with its
// view, as in "[420x600 ur]". A null root gives an empty list. The root stays shown afterwards and
// is not put back to its earlier size.
QStringList clippedTextFaultsAtSizes(QWidget* root, const std::function<void()>& prepare) {
  QStringList out;
  if (!root) return out;
  // Has to come before the checks, since walk stops at once on a root that is not visible.
  if (!root->isVisible()) {
    root->show();
    (void)QTest::qWaitForWindowExposed(root);
  }
  for (const char* lang : {"en", "ur"}) {
    Lang::instance().set(QString::fromLatin1(lang)).waitForFinished();
    for (const QSize size : {QSize(1366, 820), QSize(420, 600)}) {
      root->resize(size);
      // Settles once so that prepare meets the new size and language, and again below so that
      // whatever prepare changed is laid out before it is measured.
      settleScreen();
      if (prepare) prepare();
      settleScreen();
      // A window whose content is wider or taller than the window keeps its own size in a test,
      // but the real window is squeezed to the asked size and cuts what does not fit.
      if (root->width() > size.width())
        out << QStringLiteral("[%1x%2 %3] the content needs %4 px of width: %5")
                   .arg(size.width()).arg(size.height()).arg(QLatin1String(lang))
                   .arg(root->width()).arg(widestChain(root));
      if (root->height() > size.height())
        out << QStringLiteral("[%1x%2 %3] the content needs %4 px of height and does not scroll")
                   .arg(size.width()).arg(size.height()).arg(QLatin1String(lang)).arg(root->height());
      for (const QString& f : clippedTextFaults(root))
        out << QStringLiteral("[%1x%2 %3] %4").arg(size.width()).arg(size.height()).arg(QLatin1String(lang), f);
      // With CALVORA_SHOTS_DIR set, every checked view is also saved as a picture to look at.
      const QString shots = qEnvironmentVariable("CALVORA_SHOTS_DIR");
      if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        // Test function, data tag, root, size and language all go into the name, so views of one
        // run do not overwrite each other: "app-opens(empty)-page-420x600-ur.png". The tag part is
        // dropped for a test without data rows.
        const QString name = QStringLiteral("%1-%2-%3-%4x%5-%6.png")
                                 .arg(QCoreApplication::applicationName(),
                                      QString::fromLatin1(QTest::currentTestFunction()) +
                                          (QTest::currentDataTag() && *QTest::currentDataTag()
                                               ? QLatin1Char('(') + QString::fromLatin1(QTest::currentDataTag()) +
                                                     QLatin1Char(')')
                                               : QString()),
                                      root->objectName().isEmpty() ? QLatin1String(root->metaObject()->className())
                                                                   : root->objectName())
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(QLatin1String(lang));
        root->grab().save(QDir(shots).filePath(name));
      }
    }
  }
  // The loop ends in "ur" and the language is held by one shared instance, so without this step
  // whatever runs next would start in that language.
  Lang::instance().set(QStringLiteral("en")).waitForFinished();
  settleScreen();
  return out;
}

QStringList clippedTextFaults(QWidget* root) { return settledFaults(root, clippedTextFaultsNow); }
