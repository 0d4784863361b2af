#include "support/look_check.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QAbstractItemView>
#include <QComboBox>
#include <QListView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QApplication>
#include <QColor>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QtMath>
#include <cmath>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLayout>
#include <QToolTip>
#include <QSet>
#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include "services/session.h"
#include "support/shown_texts.h"
#include "support/screen_checks.h"
#include "widgets/paging/lazy_rows.h"

namespace {

// Slack for rounding between the font's measure and the style's metrics.
constexpr int kSlack = 2;
// Smaller than this share of its own size, or than this many pixels, a shrunk text is hard to read.
constexpr qreal kLeastScale = 0.7;
constexpr int kLeastPixels = 9;
// Text on a control reads at this contrast against its face or better.
constexpr qreal kLeastContrast = 4.5;
constexpr int kFine = 3;

QString quoted(const QString& s) {
  QString one = s.simplified();
  if (one.size() > 60) one = one.left(57) + QStringLiteral("...");
  return QLatin1Char('"') + one + QLatin1Char('"');
}

int widthOf(const ShownText& t, const QString& text) {
  int most = 0;
  const QFontMetrics fm(t.font);
  for (const QString& line : text.split(QLatin1Char('\n'))) most = qMax(most, fm.horizontalAdvance(line));
  return most;
}

// The money figures of a text ("Rs 125,430.00", "Rs -1,250"), where each starts and ends.
QList<QPair<int, int>> moneyIn(const QString& text) {
  // The shop's currency as the figures are written with it, and "Rs" before any shop is known.
  QString currency = Session::instance().currency().trimmed();
  if (currency.isEmpty()) currency = QStringLiteral("Rs");
  const QRegularExpression money(QStringLiteral("(?<![\\w])(?:%1|Rs)\\.?\\s?-?\\d[\\d,]*(?:\\.\\d+)?")
                                     .arg(QRegularExpression::escape(currency)));
  QList<QPair<int, int>> out;
  for (auto it = money.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out << qMakePair(int(m.capturedStart()), int(m.capturedEnd()));
  }
  return out;
}

// A money figure is never cut, even in a text that may end in an ellipsis: a part of an amount
// reads as another amount. Names the first figure that shows only in part.
QString cutMoney(const ShownText& t) {
  if (t.shown == t.full || t.shown.isEmpty()) return {};
  const QString ellipsis(QChar(0x2026));
  QString head = t.shown;
  if (head.endsWith(ellipsis)) head.chop(1);
  QString tail;
  if (const int at = t.shown.indexOf(ellipsis); at >= 0 && at < t.shown.size() - 1) {
    head = t.shown.left(at);
    tail = t.shown.mid(at + 1);
  }
  // What of the whole text shows: its first `head` and its last `tail` characters.
  const int shownTo = t.full.startsWith(head) ? int(head.size()) : 0;
  const int shownFrom = t.full.endsWith(tail) ? int(t.full.size() - tail.size()) : int(t.full.size());
  for (const auto& [from, to] : moneyIn(t.full)) {
    const bool whole = to <= shownTo || from >= shownFrom;
    const bool none = from >= shownTo && to <= shownFrom;
    if (!whole && !none) return t.full.mid(from, to - from);
  }
  return {};
}

// The faults of one text on its own.
void judge(const ShownText& t, QStringList& out) {
  const QString path = widgetPath(t.widget);
  const QRect seen = t.rect & t.visible;
  // Scrolled out of sight: nothing of it is seen, nothing to judge.
  if (t.visible.isEmpty() || (t.scrolled && seen.isEmpty())) return;
  const bool elided = t.shown != t.full && !t.shown.isEmpty();
  const bool oneLine = !t.full.contains(QLatin1Char('\n'));
  if (elided && oneLine && widthOf(t, t.full) <= t.box.width()) {
    out << QStringLiteral("%1: %2 shows %3 though the whole text fits (%4 px of %5)")
               .arg(path, t.kind, quoted(t.shown), QString::number(widthOf(t, t.full)), QString::number(t.box.width()));
  } else if (const QString money = elided ? cutMoney(t) : QString(); !money.isEmpty()) {
    out << QStringLiteral("%1: %2 %3 is cut to %4, which shows the money figure %5 in part")
               .arg(path, t.kind, quoted(t.full), quoted(t.shown), quoted(money));
  } else if (elided && !t.mayElide) {
    out << QStringLiteral("%1: %2 %3 is cut to %4 (needs %5 px of width, has %6)")
               .arg(path, t.kind, quoted(t.full), quoted(t.shown), QString::number(widthOf(t, t.full)),
                    QString::number(t.box.width()));
  } else if (!elided && !t.mayElide && t.rect.width() > t.box.width() + kSlack) {
    out << QStringLiteral("%1: %2 %3 needs %4 px of width, has %5")
               .arg(path, t.kind, quoted(t.full), QString::number(t.rect.width()), QString::number(t.box.width()));
  }
  if (t.rect.height() > t.box.height() + kSlack)
    out << QStringLiteral("%1: %2 %3 needs %4 px of height, has %5")
               .arg(path, t.kind, quoted(t.full), QString::number(t.rect.height()), QString::number(t.box.height()));
  if (t.scale < 1.0) {
    const qreal pixels = QFontInfo(t.font).pixelSize();
    if (t.scale < kLeastScale || pixels < kLeastPixels)
      out << QStringLiteral("%1: %2 %3 is shrunk to %4 px (%5 % of its size)")
                 .arg(path, t.kind, quoted(t.full), QString::number(qRound(pixels)),
                      QString::number(qRound(t.scale * 100)));
  }
  if (!t.scrolled && !t.cutBy.isEmpty()) {
    if (seen.isEmpty())
      out << QStringLiteral("%1: %2 %3 lies outside %4, where none of it shows").arg(path, t.kind, quoted(t.full), t.cutBy);
    else
      out << QStringLiteral("%1: %2 %3 is cut by the edge of %4").arg(path, t.kind, quoted(t.full), t.cutBy);
  }
}

bool inside(const QWidget* w, const QWidget* ancestor) {
  for (const QWidget* a = w; a; a = a->parentWidget())
    if (a == ancestor) return true;
  return false;
}

// Two texts may meet when one lies in an overlay the other is not in: the overlay is over it on
// purpose (a toast, a floating button).
bool mayMeet(const ShownText& a, const ShownText& b) { return a.overlay != b.overlay; }

void overlaps(const QList<ShownText>& texts, QStringList& out) {
  for (int i = 0; i < texts.size(); ++i) {
    const ShownText& a = texts[i];
    const QRect va = a.rect & a.visible;
    if (va.isEmpty()) continue;
    for (int j = i + 1; j < texts.size(); ++j) {
      const ShownText& b = texts[j];
      if (mayMeet(a, b)) continue;
      const QRect both = va & (b.rect & b.visible);
      if (both.width() > kSlack && both.height() > kSlack)
        out << QStringLiteral("%1: %2 and %3 (%4) overlap by %5 x %6 px")
                   .arg(widgetPath(a.widget), quoted(a.full), quoted(b.full), widgetPath(b.widget))
                   .arg(both.width())
                   .arg(both.height());
    }
  }
}

// A widget paints over what lies below it when it fills its background or is a control.
bool paintsOver(const QWidget* w) {
  return w->autoFillBackground() || w->testAttribute(Qt::WA_StyledBackground) ||
         w->inherits("QAbstractButton") || w->inherits("QFrame");
}

// A text under a later sibling of the widget or of one of its parents (later siblings are drawn
// over earlier ones).
void covered(const QList<ShownText>& texts, const QWidget* window, QStringList& out) {
  for (const ShownText& t : texts) {
    if (!t.widget) continue;
    const QRect seen = t.rect & t.visible;
    if (seen.isEmpty() || t.overlay) continue;
    QSet<const QWidget*> named;
    for (const QWidget* x = t.widget; x && x != window; x = x->parentWidget()) {
      const QWidget* parent = x->parentWidget();
      if (!parent) break;
      const QObjectList& kids = parent->children();
      for (qsizetype k = kids.indexOf(const_cast<QWidget*>(x)) + 1; k < kids.size(); ++k) {
        const auto* s = qobject_cast<const QWidget*>(kids[k]);
        if (!s || s->isWindow() || !s->isVisible() || liesOverOthers(s) || inside(t.widget, s))
          continue;
        if (!paintsOver(s) || named.contains(s)) continue;
        const QRect sr(s->mapTo(window, QPoint(0, 0)), s->size());
        const QRect both = seen & sr;
        if (both.width() > kSlack && both.height() > kSlack) {
          named.insert(s);
          out << QStringLiteral("%1: %2 %3 lies under %4 (%5 x %6 px)")
                     .arg(widgetPath(t.widget), t.kind, quoted(t.full), widgetPath(s))
                     .arg(both.width())
                     .arg(both.height());
        }
      }
    }
  }
}

// WCAG's relative luminance and contrast ratio.
qreal luminance(QRgb c) {
  auto channel = [](int v) {
    const qreal s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

qreal contrast(QRgb a, QRgb b) {
  const qreal la = luminance(a), lb = luminance(b);
  return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The button (or chip) that holds w, when one does: a label inside a button reads on its face.
const QAbstractButton* buttonOf(const QWidget* w, const QWidget* window) {
  for (const QWidget* x = w; x && x != window; x = x->parentWidget())
    if (const auto* b = qobject_cast<const QAbstractButton*>(x)) return b;
  return nullptr;
}

// A widget drawn through a fade (a page fading in) shows colours it is passing through, not its own.
bool fading(const QWidget* w) {
  for (const QWidget* x = w; x; x = x->parentWidget()) {
    const auto* fade = qobject_cast<const QGraphicsOpacityEffect*>(x->graphicsEffect());
    if (fade && fade->isEnabled() && fade->opacity() < 1.0) return true;
  }
  return false;
}

// Text on a button or chip reads against the face it is drawn on at kLeastContrast or better.
// Measured in the drawn picture: the face is the most common colour where the text lies, the
// text's colour the one that stands out from it most (the cores of its strokes).
void contrastOfButtons(const QList<ShownText>& texts, QWidget* window, QStringList& out) {
  QImage picture;
  // What lies over others on purpose (the side menu's shade, a toast) dims what is under it.
  QList<const QWidget*> overlays;
  for (const QWidget* w : window->findChildren<QWidget*>())
    if (w->isVisible() && liesOverOthers(w)) overlays << w;
  const auto underOverlay = [&](const ShownText& t) {
    for (const QWidget* o : overlays) {
      if (inside(t.widget, o)) continue;
      if (QRect(o->mapTo(window, QPoint(0, 0)), o->size()).intersects(t.rect)) return true;
    }
    return false;
  };
  for (const ShownText& t : texts) {
    if (!t.widget || t.full.trimmed().isEmpty()) continue;
    const QAbstractButton* button = buttonOf(t.widget, window);
    // A control that cannot be used now is no text to read (as the guidelines leave it).
    if (!button || !button->isEnabled() || !t.widget->isEnabled() || fading(t.widget) || underOverlay(t)) continue;
    const QRect seen = t.rect & t.visible;
    if (seen.width() < 4 || seen.height() < 4) continue;
    if (picture.isNull()) {
      // Drawn three times as fine as the screen: the strokes of small text then have cores of
      // their full colour, where at one pixel a thin stroke is only ever a blend with its face.
      picture = QImage(window->size() * kFine, QImage::Format_RGB32);
      picture.setDevicePixelRatio(kFine);
      picture.fill(Qt::white);
      window->render(&picture);
    }
    const qreal ratio = picture.devicePixelRatio();
    const QRect area = QRect(QPoint(qFloor(seen.left() * ratio), qFloor(seen.top() * ratio)),
                             QSize(qFloor(seen.width() * ratio), qFloor(seen.height() * ratio)))
                           .intersected(picture.rect());
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
      for (int x = area.left(); x <= area.right(); ++x) ++counts[line[x] | 0xFF000000u];
    }
    if (counts.size() < 2) continue;
    QRgb face = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
      if (it.value() > most) {
        most = it.value();
        face = it.key();
      }
    qreal best = 1;
    QRgb ink = face;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
      if (const qreal c = contrast(face, it.key()); c > best) {
        best = c;
        ink = it.key();
      }
    if (best < kLeastContrast)
      out << QStringLiteral("%1: %2 %3 reads at %4:1 on its button (%5 on %6), less than %7:1")
                 .arg(widgetPath(t.widget), t.kind, quoted(t.full), QString::number(best, 'f', 1),
                      QColor(ink).name(), QColor(face).name(), QString::number(kLeastContrast, 'f', 1));
  }
}

// The scrolling areas round w, the nearest first.
QList<QAbstractScrollArea*> areasRound(const QWidget* w) {
  QList<QAbstractScrollArea*> out;
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (auto* a = qobject_cast<QAbstractScrollArea*>(p)) out << a;
  return out;
}

// The window's queued work, its layouts and its timers of no delay, run.
void letWork() {
  QCoreApplication::sendPostedEvents();
  QTest::qWait(2);
  QCoreApplication::sendPostedEvents();
}

// Whether some scrolling brings `row` into view in its window; else names the widget that keeps
// it out (the area that cannot scroll far enough, or a widget that cuts it off).
bool canBeSeen(const QWidget* row, QString* keptBy) {
  const QWidget* window = row->window();
  // The row's band from top to bottom, in the terms of the widget reached so far.
  QRect r = row->rect();
  for (const QWidget* w = row; w != window; w = w->parentWidget()) {
    const QWidget* p = w->parentWidget();
    const auto* area = p ? qobject_cast<const QScrollArea*>(p->parentWidget()) : nullptr;
    if (area && area->widget() == w && p == area->viewport()) {
      // Inside what the area scrolls: it can be brought into the view when it lies within the
      // height the area's bar reaches.
      const QScrollBar* bar = area->verticalScrollBar();
      const int reach = bar->maximum() + p->height();
      if (r.top() < -kSlack || r.bottom() > reach + kSlack) {
        *keptBy = widgetPath(area) + QStringLiteral(" (it lies at %1 px, the area reaches %2 px)").arg(r.bottom()).arg(reach);
        return false;
      }
      // Scrolled to, it stands at the top of the view.
      r = QRect(r.left() + w->x(), 0, r.width(), std::min(r.height(), p->height()));
      continue;
    }
    r.translate(w->pos());
    if (p && (r.top() < -kSlack || r.bottom() > p->height() + kSlack)) {
      *keptBy = widgetPath(p) + QStringLiteral(" (it lies at %1 px, the widget is %2 px tall)").arg(r.bottom()).arg(p->height());
      return false;
    }
  }
  return true;
}

// "rows 5 to 50" or "row 5".
QString rowsText(int first, int last) {
  return first == last ? QStringLiteral("row %1").arg(first) : QStringLiteral("rows %1 to %2").arg(first).arg(last);
}

}  // namespace

static QStringList unreachableRowsNow(QWidget* root) {
  QStringList out;
  if (!root) return out;
  for (QWidget* window : shownWindows(root))
    for (const QPointer<LazyRows> lazy : window->findChildren<LazyRows*>()) {
      if (!lazy || !lazy->holder() || !lazy->holder()->isVisible()) continue;
      const QPointer<QWidget> in = lazy->holder();
      QList<QPointer<QAbstractScrollArea>> areas;
      QList<int> were;
      for (QAbstractScrollArea* a : areasRound(in)) {
        areas << a;
        were << a->verticalScrollBar()->value();
      }
      // A page at a time, as the wheel turns the nearest area that still moves, until every area
      // stands at its end and no more rows come.
      for (int turn = 0, idle = 0; turn < 1000 && lazy && in; ++turn) {
        letWork();
        if (!lazy) break;
        QScrollBar* moving = nullptr;
        for (const QPointer<QAbstractScrollArea>& a : areas)
          if (a && a->verticalScrollBar()->value() < a->verticalScrollBar()->maximum()) {
            moving = a->verticalScrollBar();
            break;
          }
        if (moving) {
          idle = 0;
          moving->setValue(moving->value() + std::max(1, moving->pageStep()));
        } else if (lazy->made() >= lazy->count() || ++idle > 10) {
          break;
        }
      }
      if (!lazy || !in) continue;
      const QString list = widgetPath(in);
      if (lazy->made() < lazy->count())
        out << QStringLiteral("%1: %2 of the %3 on this page never made, the list scrolled to its end")
                   .arg(list, rowsText(lazy->made() + 1, lazy->count()))
                   .arg(lazy->count());
      int hiddenFrom = -1, hiddenTo = -1, cutFrom = -1, cutTo = -1;
      QString keptBy;
      for (int i = 0; i < lazy->made(); ++i) {
        const QWidget* row = lazy->row(i);
        if (!row) continue;
        QString by;
        if (!row->isVisibleTo(window) || row->height() <= 0) {
          if (hiddenFrom < 0) hiddenFrom = i + 1;
          hiddenTo = i + 1;
        } else if (!canBeSeen(row, &by)) {
          if (cutFrom < 0) {
            cutFrom = i + 1;
            keptBy = by;
          }
          cutTo = i + 1;
        }
      }
      if (hiddenFrom > 0)
        out << QStringLiteral("%1: %2 of the %3 on this page made but never shown")
                   .arg(list, rowsText(hiddenFrom, hiddenTo))
                   .arg(lazy->count());
      if (cutFrom > 0)
        out << QStringLiteral("%1: %2 of the %3 on this page cannot be scrolled into view, kept out by %4")
                   .arg(list, rowsText(cutFrom, cutTo))
                   .arg(lazy->count())
                   .arg(keptBy);
      // Back where the person left the list, the outer areas first.
      for (qsizetype k = areas.size() - 1; k >= 0; --k)
        if (areas.at(k)) areas.at(k)->verticalScrollBar()->setValue(were.at(k));
      letWork();
    }
  return out;
}

namespace {

bool inLayout(const QLayout* layout, const QWidget* w) {
  for (int i = 0; layout && i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == w || (item->layout() && inLayout(item->layout(), w))) return true;
  }
  return false;
}

// A shown button that floats over its page: it may lie over others and no layout places it.
bool floats(const QAbstractButton* b) {
  return b->isVisible() && liesOverOthers(b) && b->parentWidget() && !inLayout(b->parentWidget()->layout(), b);
}

QRect inWindow(const QWidget* w, const QWidget* window) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }

}  // namespace

static QStringList underFloatingButtonsNow(QWidget* root) {
  QStringList out;
  if (!root) return out;
  for (QWidget* window : shownWindows(root))
    for (const QPointer<QAbstractButton> button : window->findChildren<QAbstractButton*>()) {
      if (!button || !floats(button)) continue;
      const QRect over = inWindow(button, window);
      // As the page stands (a list at its top, as it opens): nothing the person reads lies under
      // the button, in a list or not.
      for (const ShownText& t : shownTexts(window)) {
        if (!t.widget || t.full.trimmed().isEmpty() || t.overlay) continue;
        const QRect both = t.rect & t.visible & over;
        if (both.width() > kSlack && both.height() > kSlack)
          out << QStringLiteral("%1: %2 %3 lies under the floating %4 as the page stands (%5 x %6 px)")
                     .arg(widgetPath(t.widget), t.kind, quoted(t.full), widgetPath(button))
                     .arg(both.width())
                     .arg(both.height());
      }
      // The scrolling areas of the page that reach under the button, each scrolled to its end
      // (rows made as they come into sight make it longer) till none moves any more.
      QList<QPointer<QAbstractScrollArea>> areas;
      QList<int> were;
      for (QAbstractScrollArea* a : button->parentWidget()->findChildren<QAbstractScrollArea*>())
        if (a->isVisible() && inWindow(a->viewport(), window).intersects(over)) {
          areas << a;
          were << a->verticalScrollBar()->value();
        }
      for (int turn = 0, idle = 0; turn < 1000 && idle <= 10; ++turn) {
        letWork();
        bool moved = false;
        for (const QPointer<QAbstractScrollArea>& a : areas)
          if (a && a->verticalScrollBar()->value() < a->verticalScrollBar()->maximum()) {
            a->verticalScrollBar()->setValue(a->verticalScrollBar()->maximum());
            moved = true;
          }
        idle = moved ? 0 : idle + 1;
      }
      if (!button) continue;
      for (const ShownText& t : shownTexts(window)) {
        if (!t.widget || t.full.trimmed().isEmpty()) continue;
        bool listed = false;
        for (const QPointer<QAbstractScrollArea>& a : areas)
          if (a && a->viewport()->isAncestorOf(t.widget)) listed = true;
        const QRect both = t.rect & t.visible & over;
        if (listed && both.width() > kSlack && both.height() > kSlack)
          out << QStringLiteral("%1: %2 %3 lies under the floating %4 with its list scrolled to the end (%5 x %6 px)")
                     .arg(widgetPath(t.widget), t.kind, quoted(t.full), widgetPath(button))
                     .arg(both.width())
                     .arg(both.height());
      }
      for (qsizetype k = areas.size() - 1; k >= 0; --k)
        if (areas.at(k)) areas.at(k)->verticalScrollBar()->setValue(were.at(k));
      letWork();
    }
  out.removeDuplicates();
  return out;
}

namespace {

// The least height of a row a list shows, where nothing else tells it: two lines of text and
// their padding.
constexpr int kLeastRow = 48;

// The height of a list's first row, or 0 when it shows none: an item view's first item, the first
// row made of a list of rows made as they come into sight, else the least row.
int firstRowHeight(const QAbstractScrollArea* area, int* rows) {
  *rows = 0;
  if (const auto* view = qobject_cast<const QAbstractItemView*>(area)) {
    const QAbstractItemModel* model = view->model();
    if (!model) return 0;
    *rows = model->rowCount(view->rootIndex());
    if (*rows == 0) return 0;
    const QModelIndex first = model->index(0, 0, view->rootIndex());
    return qMax(view->visualRect(first).height(), view->sizeHintForIndex(first).height());
  }
  const auto* scroll = qobject_cast<const QScrollArea*>(area);
  if (!scroll || !scroll->widget()) return 0;
  for (const LazyRows* lazy : scroll->widget()->findChildren<LazyRows*>()) {
    if (!lazy->holder() || !lazy->holder()->isVisibleTo(scroll->widget()) || lazy->count() == 0) continue;
    *rows = lazy->count();
    const QWidget* row = lazy->made() > 0 ? lazy->row(0) : nullptr;
    return row && row->height() > 0 ? row->height() : kLeastRow;
  }
  // Any other area that scrolls holds more than it shows.
  if (scroll->verticalScrollBar()->maximum() <= 0) return 0;
  *rows = 2;
  return kLeastRow;
}

}  // namespace

static QStringList squeezedListsNow(QWidget* root) {
  QStringList out;
  if (!root) return out;
  for (QWidget* window : shownWindows(root))
    for (QAbstractScrollArea* area : window->findChildren<QAbstractScrollArea*>()) {
      // A strip that scrolls sideways only, and a field of several lines, are no lists.
      if (!area->isVisible() || area->inherits("QTextEdit") || area->inherits("QPlainTextEdit")) continue;
      if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) continue;
      int rows = 0;
      const int row = firstRowHeight(area, &rows);
      if (row <= 0 || rows <= 0) continue;
      const int need = qMin(rows, 2) * row;
      const int have = area->viewport()->height();
      if (have + kSlack < need)
        out << QStringLiteral("%1: the list shows %2 px of its rows, less than %3 (%4 of %5 px)")
                   .arg(widgetPath(area))
                   .arg(have)
                   .arg(rows >= 2 ? QStringLiteral("two rows") : QStringLiteral("its row"))
                   .arg(need)
                   .arg(row);
    }
  return out;
}

// What is wrong with the list `combo` shows open now (see openListFaults).
static QStringList shownListFaults(QComboBox* combo) {
  QStringList out;
  QAbstractItemView* view = combo->view();
  const QString name = widgetPath(combo);
  QWidget* program = combo->window();
  while (program->parentWidget()) program = program->parentWidget()->window();
  const auto onScreen = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
  const QRect bounds = onScreen(program), list = onScreen(view->window()), field = onScreen(combo);
  const auto where = [](const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
  };
  if (!bounds.contains(list))
    out << name + QStringLiteral(": its list at %1 runs past the window at %2").arg(where(list), where(bounds));
  if ((list & field).height() > kSlack)
    out << name + QStringLiteral(": its list at %1 lies over the field at %2").arg(where(list), where(field));
  const QRect port = view->viewport()->rect();
  const auto* rows = qobject_cast<const QListView*>(view);
  const bool wraps = rows && rows->wordWrap();
  const QFontMetrics fm(view->font());
  // The style keeps this much clear at either side of a row's text, inside the room its padding
  // leaves.
  const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  int whole = 0;
  const int count = combo->count();
  for (int i = 0; i < count; ++i) {
    const QModelIndex index = combo->model()->index(i, combo->modelColumn(), combo->rootModelIndex());
    const QRect r = view->visualRect(index);
    if (!r.intersects(port)) continue;
    const QString text = combo->itemText(i);
    if (!port.contains(r)) {
      out << name + QStringLiteral(": the row \"%1\" is cut by the list's edge (%2 x %3 of its %4 x %5 px show)")
                        .arg(text)
                        .arg((r & port).width())
                        .arg((r & port).height())
                        .arg(r.width())
                        .arg(r.height());
      continue;
    }
    ++whole;
    // The room the style draws the row's text in, its padding taken off.
    QStyleOptionViewItem opt;
    opt.initFrom(view);
    opt.rect = r;
    opt.index = index;
    opt.widget = view;
    opt.text = text;
    opt.font = view->font();
    opt.fontMetrics = fm;
    opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    opt.features = QStyleOptionViewItem::HasDisplay;
    if (wraps) opt.features |= QStyleOptionViewItem::WrapText;
    const QRect room = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
    const int width = room.width() - 2 * margin;
    const QSize need = wraps ? fm.boundingRect(QRect(0, 0, qMax(1, width), 100000), Qt::TextWordWrap, text).size()
                             : QSize(fm.horizontalAdvance(text), fm.height());
    if (need.width() > width + kSlack)
      out << name + QStringLiteral(": the row \"%1\" is wider than the list's %2 px").arg(text).arg(width);
    else if (need.height() > room.height() + kSlack)
      out << name + QStringLiteral(": the row \"%1\" needs %2 px of height at %3 px (%4 px on one line), its row gives %5")
                        .arg(text)
                        .arg(need.height())
                        .arg(width)
                        .arg(fm.horizontalAdvance(text))
                        .arg(room.height());
  }
  if (whole < qMin(count, 5))
    out << name + QStringLiteral(": its list shows %1 whole rows of %2").arg(whole).arg(count);
  return out;
}

static QStringList openListFaultsNow(QComboBox* combo) {
  if (!combo || !combo->isVisible()) return {QStringLiteral("no drop-down shows")};
  QTest::mouseClick(combo, Qt::LeftButton);
  QAbstractItemView* view = combo->view();
  if (!QTest::qWaitFor([view] { return view->isVisible(); }, 5000))
    return {widgetPath(combo) + QStringLiteral(": a click does not open its list")};
  letWork();
  const QStringList out = shownListFaults(combo);
  combo->hidePopup();
  letWork();
  return out;
}

static QStringList lookFaultsNow(QWidget* root) {
  QStringList out;
  for (QWidget* window : shownWindows(root)) {
    const QList<ShownText> texts = shownTexts(window);
    for (const ShownText& t : texts) judge(t, out);
    overlaps(texts, out);
    covered(texts, window, out);
    contrastOfButtons(texts, window, out);
    // An open drop-down's list: its rows whole, in sight and read whole.
    if (window->inherits("QComboBoxPrivateContainer"))
      if (auto* combo = qobject_cast<QComboBox*>(window->parentWidget()); combo && combo->view()->isVisible())
        out << shownListFaults(combo);
  }
  out << squeezedListsNow(root);
  out.removeDuplicates();
  return out;
}

static QStringList elisionFaultsNow(QWidget* root) {
  QStringList out;
  if (!root) return out;
  QWidget* window = root->window();
  for (const ShownText& t : shownTexts(window)) {
    const QRect seen = t.rect & t.visible;
    if (!t.widget || !t.mayElide || t.shown == t.full || t.shown.isEmpty() || seen.isEmpty()) continue;
    auto* w = const_cast<QWidget*>(t.widget.data());
    // Resting the pointer on the text, as a person does to read the rest of it.
    const QPoint at = w->mapFrom(window, seen.center());
    QHelpEvent help(QEvent::ToolTip, at, w->mapToGlobal(at));
    QCoreApplication::sendEvent(w, &help);
    const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    // The tip fades out in its own time; the next check must not find it over the window.
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->windowType() == Qt::ToolTip && top->isVisible()) top->hide();
    if (tip.simplified() != t.full.simplified())
      out << QStringLiteral("%1: %2 %3 is cut to %4 and pointing at it shows %5")
                 .arg(widgetPath(t.widget), t.kind, quoted(t.full), quoted(t.shown),
                      tip.isEmpty() ? QStringLiteral("no tooltip") : quoted(tip));
  }
  return out;
}

QStringList unreachableRows(QWidget* root) { return settledFaults(root, unreachableRowsNow); }

QStringList underFloatingButtons(QWidget* root) { return settledFaults(root, underFloatingButtonsNow); }

QStringList openListFaults(QComboBox* combo) { return settledFaults(combo, openListFaultsNow); }

QStringList lookFaults(QWidget* root) { return settledFaults(root, lookFaultsNow); }

QStringList elisionFaults(QWidget* root) { return settledFaults(root, elisionFaultsNow); }

namespace {

bool isControl(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

// On the screen, less what the scrolling areas round it are scrolled by.
QRect placeOf(const QWidget* w) {
  QPoint at = w->mapToGlobal(QPoint(0, 0));
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p); area && area->viewport()->isAncestorOf(w))
      at += QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
  return QRect(at, w->size());
}

QString placeText(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

ControlPlaces controlPlacesNow(QWidget* root) {
  ControlPlaces out;
  if (!root) return out;
  QHash<QString, int> seen;
  for (QWidget* window : shownWindows(root))
    for (QWidget* w : window->findChildren<QWidget*>())
      if (isControl(w) && w->window() == window && w->isVisible() && w->width() > 0 && w->height() > 0) {
        const QString path = widgetPath(w);
        out.keys << path + QStringLiteral(" #%1").arg(++seen[path]);
        out.rects << placeOf(w);
      }
  return out;
}

}  // namespace

ControlPlaces controlPlaces(QWidget* root) {
  settleScreen();
  return controlPlacesNow(root);
}

QStringList movedControls(const ControlPlaces& before, QWidget* root) {
  return settledFaults([&before, held = QPointer<QWidget>(root)] {
    QStringList out;
    if (!held) return out;
    const ControlPlaces now = controlPlacesNow(held);
    for (qsizetype i = 0; i < before.keys.size(); ++i) {
      const qsizetype at = now.keys.indexOf(before.keys.at(i));
      if (at < 0 || now.rects.at(at) == before.rects.at(i)) continue;
      out << QStringLiteral("%1 stood at %2, now at %3")
                 .arg(before.keys.at(i), placeText(before.rects.at(i)), placeText(now.rects.at(at)));
    }
    return out;
  });
}
