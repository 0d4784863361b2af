#include "support/shown_texts.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QToolButton>

#include "widgets/feedback/toast.h"
#include "widgets/text/drawn_text.h"

namespace {

bool shownWidget(const QWidget* w) { return w->isVisible() && w->width() > 0 && w->height() > 0; }

bool isOverlay(const QWidget* w) { return liesOverOthers(w); }

bool isViewport(const QWidget* w) {
  const auto* area = w->parentWidget() ? qobject_cast<const QAbstractScrollArea*>(w->parentWidget()) : nullptr;
  return area && area->viewport() == w;
}

// A button's text without its mnemonic marks ("&&" stays one "&").
QString plain(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

struct Walk {
  const QWidget* window;
  QList<ShownWidget> widgets;
};

void walk(Walk& k, const QWidget* w, const QRect& clip, const QWidget* overlay) {
  if (!shownWidget(w)) return;
  const QRect mine(w->mapTo(k.window, QPoint(0, 0)), w->size());
  const QRect visible = w == k.window ? mine : clip & mine;
  if (isOverlay(w)) overlay = w;
  k.widgets << ShownWidget{w, visible, overlay};
  for (const QObject* o : w->children())
    if (const auto* c = qobject_cast<const QWidget*>(o); c && !c->isWindow()) walk(k, c, visible, overlay);
}

// The nearest widget from w upwards (w included) whose visible part does not hold r; none when
// all hold it. A viewport found first means the text is scrolled away.
const QWidget* cutter(const QWidget* w, const QWidget* window, const QRect& r, bool* byViewport) {
  *byViewport = false;
  for (const QWidget* a = w; a; a = a->parentWidget()) {
    const QRect ar(a->mapTo(window, QPoint(0, 0)), a->size());
    if (!ar.adjusted(-2, -2, 2, 2).contains(r)) {
      *byViewport = isViewport(a);
      return a;
    }
    if (a == window) break;
  }
  return nullptr;
}

QRect inWindow(const QWidget* w, const QWidget* window, const QRect& r) {
  return r.translated(w->mapTo(window, QPoint(0, 0)));
}

void add(QList<ShownText>& out, const ShownWidget& sw, const QWidget* window, const QString& kind,
         const QString& full, const QString& shown, const QRect& box, const QRect& rect, const QFont& font,
         bool mayElide, qreal scale = 1.0, bool measured = true) {
  ShownText t;
  t.widget = sw.widget;
  t.kind = kind;
  t.full = full;
  t.shown = shown;
  t.box = inWindow(sw.widget, window, box);
  t.rect = inWindow(sw.widget, window, rect);
  t.visible = sw.visible;
  t.font = font;
  t.mayElide = mayElide || sw.widget->property("mayElide").toBool();
  t.measured = measured;
  t.scale = scale;
  t.overlay = sw.overlay;
  bool byViewport = false;
  if (const QWidget* c = cutter(sw.widget, window, t.rect, &byViewport)) {
    // A scroll area's viewport cuts what lies beyond it: content scrolled away, not cut.
    t.scrolled = byViewport;
    if (c != sw.widget && !byViewport) t.cutBy = widgetPath(c);
  }
  out << t;
}

void labelText(QList<ShownText>& out, const ShownWidget& sw, const QWidget* window, const QLabel* l) {
  const QString text = l->text();
  if (text.trimmed().isEmpty() || !l->pixmap().isNull()) return;
  const int m = l->margin();
  const QRect box = l->contentsRect().adjusted(m, m, -m, -m);
  const bool rich = l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
  if (l->wordWrap() || rich) {
    QTextDocument doc;
    doc.setDefaultFont(l->font());
    doc.setDocumentMargin(0);
    if (rich) doc.setHtml(text);
    else doc.setPlainText(text);
    doc.setTextWidth(l->wordWrap() ? box.width() : -1);
    const QSize need(qCeil(doc.idealWidth()), qCeil(doc.size().height()));
    const QRect rect = QStyle::alignedRect(l->layoutDirection(), l->alignment(), need, box);
    const QString words = doc.toPlainText();
    add(out, sw, window, QStringLiteral("label"), words, words, box, rect, l->font(), false);
    return;
  }
  const QFontMetrics fm(l->font());
  const QRect rect = fm.boundingRect(box, int(l->alignment()), text);
  add(out, sw, window, QStringLiteral("label"), text, text, box, rect, l->font(), false);
}

void pushButtonText(QList<ShownText>& out, const ShownWidget& sw, const QWidget* window, const QPushButton* b) {
  const QString text = plain(b->text());
  if (text.trimmed().isEmpty()) return;
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  opt.icon = b->icon();
  opt.iconSize = b->iconSize();
  if (b->isFlat()) opt.features |= QStyleOptionButton::Flat;
  if (b->menu()) opt.features |= QStyleOptionButton::HasMenu;
  if (b->isDefault()) opt.features |= QStyleOptionButton::DefaultButton;
  const QRect box = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
  const QFontMetrics fm(b->font());
  // A button's words may stand on more lines: the widest line and all their height.
  const QSize words = fm.size(0, text);
  int need = words.width();
  if (!b->icon().isNull()) need += b->iconSize().width() + 4;
  const QRect rect = QStyle::alignedRect(b->layoutDirection(), Qt::AlignCenter, QSize(need, words.height()), box);
  add(out, sw, window, QStringLiteral("button"), text, text, box, rect, b->font(), false);
}

// Buttons whose style gives no contents rectangle: the room is what the size hint adds to the
// text, taken from the button's size.
void hintedButtonText(QList<ShownText>& out, const ShownWidget& sw, const QWidget* window, const QAbstractButton* b,
                      Qt::Alignment align) {
  const QString text = plain(b->text());
  if (text.trimmed().isEmpty()) return;
  if (const auto* tb = qobject_cast<const QToolButton*>(b); tb && tb->toolButtonStyle() == Qt::ToolButtonIconOnly)
    return;
  const QFontMetrics fm(b->font());
  const int textWidth = fm.horizontalAdvance(text);
  const int extra = qMax(0, b->sizeHint().width() - textWidth);
  QRect box = b->rect();
  if (align & Qt::AlignLeft) box.setLeft(extra);
  else box.adjust(extra / 2, 0, -(extra - extra / 2), 0);
  const QRect rect = QStyle::alignedRect(b->layoutDirection(), align | Qt::AlignVCenter, QSize(textWidth, fm.height()), box);
  add(out, sw, window, QStringLiteral("button"), text, text, box, rect, b->font(), false);
}

// The field's frame and padding leave this room, before its text margins and icons.
QRect lineEditContents(const QLineEdit* e) {
  QStyleOptionFrame opt;
  opt.initFrom(e);
  opt.rect = e->contentsRect();
  opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
  opt.midLineWidth = 0;
  opt.state |= QStyle::State_Sunken;
  if (e->isReadOnly()) opt.state |= QStyle::State_ReadOnly;
  return e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
}

// The room a field gives its line of text, as the field lays it out: its contents less its text
// margins, less what each icon beside the text takes (an action's icon, the clear button, a
// widget put in as an action), less the few pixels the field keeps clear on either side of the
// text. The field keeps the same room for every icon, its style's icon size and margin, however
// large a style sheet makes the button that draws it.
QRect lineEditTextRoom(const QLineEdit* e) {
  constexpr int kSideGap = 2;
  const int perIcon = e->style()->pixelMetric(QStyle::PM_LineEditIconMargin, nullptr, e) +
                      e->style()->pixelMetric(QStyle::PM_LineEditIconSize, nullptr, e) + 6;
  QMargins m = e->textMargins();
  int leading = 0, trailing = 0;
  for (const QWidget* w : e->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (w->isWindow() || !w->isVisibleTo(e)) continue;
    if (w->geometry().center().x() < e->width() / 2) ++leading;
    else ++trailing;
  }
  m.setLeft(m.left() + leading * perIcon);
  m.setRight(m.right() + trailing * perIcon);
  if (e->layoutDirection() == Qt::RightToLeft) m = QMargins(m.right(), m.top(), m.left(), m.bottom());
  const QRect r = lineEditContents(e).marginsRemoved(m);
  return r.adjusted(kSideGap, 0, -kSideGap, 0);
}

void lineEditText(QList<ShownText>& out, const ShownWidget& sw, const QWidget* window, const QLineEdit* e) {
  const QRect box = lineEditTextRoom(e);
  const QFontMetrics fm(e->font());
  // The field centres its line in the height it gives the text; a box lower than a line shows
  // part of it.
  const auto line = [&](const QString& text, int width) {
    const int height = qMax(fm.boundingRect(text).height(), fm.height());
    return QRect(box.left(), box.top() + (box.height() - height + 1) / 2, qMin(width, box.width()), height);
  };
  if (!e->text().isEmpty()) {
    if (e->echoMode() != QLineEdit::Normal) return;
    if (e->isReadOnly()) {
      // A box that shows a value (a day, a choice) and takes no typing is read as a label: what
      // runs past its room is cut, as no cursor brings it into sight.
      const QString full = e->text();
      const QString shown = fm.horizontalAdvance(full) <= box.width() ? full : fm.elidedText(full, Qt::ElideRight, box.width());
      add(out, sw, window, QStringLiteral("field"), full, shown, box, line(full, fm.horizontalAdvance(shown)), e->font(),
          false);
      return;
    }
    // A field scrolls its own text: only its height can cut it.
    add(out, sw, window, QStringLiteral("field"), e->text(), e->text(), box,
        line(e->text(), fm.horizontalAdvance(e->text())), e->font(), true);
  } else if (!e->placeholderText().isEmpty()) {
    const QString full = e->placeholderText();
    const QString shown = fm.elidedText(full, Qt::ElideRight, box.width());
    add(out, sw, window, QStringLiteral("placeholder"), full, shown, box, line(full, fm.horizontalAdvance(shown)),
        e->font(), false);
  }
}

void comboText(QList<ShownText>& out, const ShownWidget& sw, const QWidget* window, const QComboBox* c) {
  if (c->isEditable() || c->currentText().isEmpty()) return;
  QStyleOptionComboBox opt;
  opt.initFrom(c);
  opt.currentText = c->currentText();
  opt.editable = false;
  opt.frame = c->hasFrame();
  const QRect box = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
  const QFontMetrics fm(c->font());
  const QString full = c->currentText();
  const QString shown = fm.elidedText(full, Qt::ElideRight, box.width());
  const QRect rect = QStyle::alignedRect(c->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter,
                                         QSize(fm.horizontalAdvance(shown), fm.height()), box);
  add(out, sw, window, QStringLiteral("choice"), full, shown, box, rect, c->font(), false);
}

void textsOf(QList<ShownText>& out, const ShownWidget& sw, const QWidget* window) {
  const QWidget* w = sw.widget;
  const QList<DrawnText::Piece> pieces = DrawnText::of(w);
  if (!pieces.isEmpty()) {
    // A widget that reports what it drew owns its text: its own text() may be the cut one.
    for (const DrawnText::Piece& p : pieces)
      add(out, sw, window, QStringLiteral("painted"), p.full, p.shown, p.box, p.rect, p.font, p.mayElide, p.scale);
    return;
  }
  // A kit label that draws its own text and drew nothing was not painted: it is out of sight.
  if (w->inherits("ElideLabel") || w->inherits("OneLine") || w->inherits("ClampLabel")) return;
  if (const auto* l = qobject_cast<const QLabel*>(w)) labelText(out, sw, window, l);
  else if (const auto* b = qobject_cast<const QPushButton*>(w)) pushButtonText(out, sw, window, b);
  else if (const auto* cb = qobject_cast<const QCheckBox*>(w)) hintedButtonText(out, sw, window, cb, Qt::AlignLeft);
  else if (const auto* rb = qobject_cast<const QRadioButton*>(w)) hintedButtonText(out, sw, window, rb, Qt::AlignLeft);
  else if (const auto* ab = qobject_cast<const QAbstractButton*>(w)) hintedButtonText(out, sw, window, ab, Qt::AlignHCenter);
  else if (const auto* e = qobject_cast<const QLineEdit*>(w)) lineEditText(out, sw, window, e);
  else if (const auto* c = qobject_cast<const QComboBox*>(w)) comboText(out, sw, window, c);
}

}  // namespace

bool liesOverOthers(const QWidget* w) {
  return w->property("mayOverlap").toBool() || qobject_cast<const Toast*>(w);
}

QString widgetPath(const QWidget* w) {
  if (!w) return QStringLiteral("(gone)");
  QStringList names;
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (!p->objectName().isEmpty()) names.prepend(p->objectName());
  const QString cls = QString::fromLatin1(w->metaObject()->className());
  names << (w->objectName().isEmpty() ? cls : w->objectName() + QLatin1Char('(') + cls + QLatin1Char(')'));
  return names.join(QLatin1Char('/'));
}

QList<ShownWidget> shownWidgets(QWidget* window) {
  Walk w{window, {}};
  if (window && shownWidget(window)) walk(w, window, QRect(), nullptr);
  return w.widgets;
}

QList<ShownText> shownTexts(QWidget* window) {
  QList<ShownText> out;
  if (!window || !shownWidget(window)) return out;
  // One paint with the kit's reporting on tells what every self-drawing widget drew.
  DrawnText::setRecording(true);
  (void)window->grab();
  for (const ShownWidget& sw : shownWidgets(window)) textsOf(out, sw, window);
  DrawnText::setRecording(false);
  return out;
}

QList<QWidget*> shownWindows(QWidget* root) {
  QList<QWidget*> out;
  if (root) out << root->window();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !out.contains(w) && (qobject_cast<QDialog*>(w) || qobject_cast<QMenu*>(w) ||
                                                w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip ||
                                                w->windowType() == Qt::Tool || w->windowType() == Qt::Dialog))
      out << w;
  return out;
}
