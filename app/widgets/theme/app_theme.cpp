/*
 * Holds the program's look: tone colours, a palette, and a style sheet whose {name} tokens
 * styleSheet() fills from the theme's constants. apply() sets style, font and palette on the
 * application and installs a SheetKeeper, an event filter that gives the filled sheet to windows
 * without a parent as they are polished or shown; the widgets inside take it from their window.
 * The sheet selects by dynamic properties such as look, kind and desktop. Qt does not match the
 * rules again when such a property changes, so desktop() and setProp() store the value and then
 * polish the widgets anew.
 */
#include "widgets/theme/app_theme.h"
#include "widgets/theme/app_style.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include "widgets/buttons/button_keys.h"
#include "widgets/forms/drop_down_fit.h"
#include "widgets/forms/paste_cut.h"
#include "widgets/forms/wheel_guard.h"
#include "widgets/theme/focus_ring.h"

namespace {
// The colours of one tone: the fill, the ink that stands on it, and the name that the sheet's tone
// selectors compare with.
struct ToneColours {
  QRgb background;
  QRgb ink;
  const char* name;
};

// toneOf() picks a row by the number of the tone, so the rows must stand in the order of Tone's
// values, and a new tone needs its row at the same place. The names must match the sheet's
// selectors, such as QLabel[tone="ok"].
constexpr ToneColours kTones[] = {
    {0xFFDFF5EF, 0xFF0A5249, "ok"},
    {0xFFFDF0D2, 0xFF8A5A00, "warn"},
    {0xFFFDE6E3, 0xFFA1271D, "bad"},
    {0xFFE3EEFB, 0xFF1F5FAE, "info"},
    {0xFFEDF3F2, 0xFF556764, "neutral"},
};

// The index is not checked: a Tone value beyond the last row would read past the table.
const ToneColours& toneOf(Tone t) { return kTones[int(t)]; }

// Gives "#rrggbb" and drops the alpha, so 0xFF0A5249 becomes "#0a5249". A colour that must let its
// ground show through goes through rgba() instead.
QString hex(QRgb c) { return QColor::fromRgba(c).name(QColor::HexRgb); }
// The alpha of c itself is ignored and the share given as alpha is used. It is written on the
// scale of 0 to 255 and cut to a whole number: 0.45 gives 114 (from 114.75) and 0.5 gives 127.
QString rgba(QRgb c, qreal alpha) {
  const QColor q = QColor::fromRgba(c);
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(q.red()).arg(q.green()).arg(q.blue()).arg(int(alpha * 255));
}
// Sizes are rounded to whole pixels, so 1.5 becomes "2px". Sums made from such a size have to
// round it the same way first, as the focus paddings in styleSheet() do.
QString px(qreal v) { return QString::number(qRound(v)) + QStringLiteral("px"); }

// The sheet is written with {name} tokens so that every colour and size comes from the constants.
const char* kSheet = R"QSS(
QToolTip { background-color: {toastGreen}; color: {white}; border: none; padding: 6px 8px; }

/* Surfaces */
QFrame[look="surface"], QWidget[look="surface"] { background-color: {white}; }
QFrame[look="card"] { background-color: {white}; border: 1px solid {border}; border-radius: {radius}; }
QFrame[look="appBar"] { background-color: {white}; border: none; border-bottom: 1px solid {border}; }
QFrame[look="divider"] { background-color: {line}; border: none; min-height: 1px; max-height: 1px; }
QFrame[look="toast"] { background-color: {toastGreen}; border: none; border-radius: {radius}; }
QFrame[look="toast"][error="true"] { background-color: {toastRed}; }
QFrame[look="toast"] QLabel { color: {white}; font-weight: 500; }
QFrame[look="sheet"] { background-color: {white}; border: none;
  border-top-left-radius: {radiusSheet}; border-top-right-radius: {radiusSheet}; }
QFrame[look="sheetHandle"] { background-color: {border}; border: none; border-radius: 2px;
  min-width: 36px; max-width: 36px; min-height: 4px; max-height: 4px; }
QFrame[look="dialog"] { background-color: {white}; border: 1px solid {border}; border-radius: {radiusDialog}; }
QDialog { background-color: {white}; }
QFrame[look="tableBox"] { background-color: {white}; border: 1px solid {border}; border-radius: {radius}; }
QFrame[look="tableHead"] { background-color: {page}; border: none; border-bottom: 1px solid {border}; }
QFrame[look="bottomBar"] { background-color: {white}; border: none; border-top: 1px solid {border};
  min-height: {bottomBarHeight}; max-height: {bottomBarHeight}; }
QScrollArea { background: transparent; border: none; }
/* Slim scroll bars: a narrow window keeps its width for the content. */
QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 0; border: none; }
QScrollBar:horizontal { background: transparent; height: 8px; margin: 0 2px; border: none; }
QScrollBar::handle:vertical { background: {border}; border-radius: 3px; min-height: 32px; margin: 0 1px; }
QScrollBar::handle:horizontal { background: {border}; border-radius: 3px; min-width: 32px; margin: 1px 0; }
QScrollBar::handle:hover { background: {hint}; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QScrollArea > QWidget#qt_scrollarea_viewport { background: transparent; }

/* Text styles */
QLabel[look="title"] { font-size: {fontTitle}; font-weight: 700; color: {ink}; }
QLabel[look="headline"] { font-size: {fontHeadline}; font-weight: 700; color: {ink}; }
QLabel[look="headline"][weight="heavy"] { font-weight: 800; }
QLabel[look="lead"] { font-size: {fontBody}; color: {muted}; }
QLabel[look="fieldLabel"] { font-size: {fontLabel}; font-weight: 600; color: {muted}; }
QLabel[look="fieldError"] { font-size: {fontSmall}; color: {error}; }
QLabel[look="titleMedium"] { font-size: {fontTitleMedium}; font-weight: 700; color: {ink}; }
QLabel[look="section"] { font-size: {fontSection}; font-weight: 700; color: {ink}; }
QLabel[look="strong"] { font-weight: 700; }
QLabel[look="rank"] { background: {lightGreen}; color: {deepestGreen}; border-radius: 12px; font-weight: 700; font-size: 11px; }
QLabel[weight="semibold"] { font-weight: 600; }
QLabel[look="muted"] { font-size: {fontSmall}; color: {muted}; }
QLabel[look="caption"] { font-size: {fontCaption}; color: {muted}; }
QLabel[look="hint"] { color: {hint}; }
QLabel[look="value"] { font-size: {fontHeadline}; font-weight: 700; }
QLabel[look="serial"] { font-size: {fontSmall}; color: {muted}; }
QLabel[look="brand"] { color: {ink}; }
QLabel[look="brandAccent"] { color: {spinnerGreen}; }
/* A ranked list's place: round, the first three filled. */
QLabel[look="rank"] { background: {line}; color: {muted}; border-radius: 13px; font-weight: bold; font-size: 11px; }
QLabel[look="rank"][podium="true"] { background: {primary}; color: {white}; }
QLabel[tone="ok"] { color: {okInk}; }
QLabel[tone="warn"] { color: {warnInk}; }
QLabel[tone="bad"] { color: {badInk}; }
QLabel[tone="info"] { color: {infoInk}; }
QLabel[tone="neutral"] { color: {neutralInk}; }

/* Buttons: outlined unless a kind says otherwise. Keyboard focus is the theme's ring drawn
   around the control (FocusRing), never a box inside it. */
QPushButton, QToolButton { outline: none; }
QPushButton { background-color: {white}; color: {darkGreen}; font-weight: 600;
  border: {outlinedBorder} solid {border}; border-radius: 22px; padding: 0 15px;
  min-height: 42px; min-width: 32px; }
QPushButton:hover { background-color: {line}; }
QPushButton:pressed { background-color: {lightGreen}; }
QPushButton:disabled { color: {hint}; border-color: {line}; background-color: {white}; }

QPushButton[kind="primary"], QPushButton[kind="amber"], QPushButton[kind="danger"] {
  border: 2px solid transparent; border-radius: 24px; padding: 0 18px;
  min-height: 44px; min-width: 24px; font-size: {fontButton}; font-weight: 700; }
QPushButton[kind="primary"] { background-color: {primary}; color: {white}; }
QPushButton[kind="primary"]:hover { background-color: {darkGreen}; }
QPushButton[kind="primary"]:pressed { background-color: {deepestGreen}; }
QPushButton[kind="primary"]:disabled { background-color: {paleGreen}; color: {white}; border-color: transparent; }
QPushButton[kind="amber"] { background-color: {amber}; color: {amberInk}; }
QPushButton[kind="amber"]:hover, QPushButton[kind="amber"]:pressed { background-color: {amberPressed}; }
QPushButton[kind="amber"]:disabled { background-color: {amberDisabled}; color: {amberInkDisabled}; border-color: transparent; }
QPushButton[kind="danger"] { background-color: {dangerFill}; color: {white}; }
QPushButton[kind="danger"]:hover, QPushButton[kind="danger"]:pressed { background-color: {badInk}; }
QPushButton[kind="danger"]:disabled { background-color: {errorDisabled}; color: {white}; border-color: transparent; }
/* A button that lays out its own label (an icon and a line that shrinks) reads in the colours of its kind. */
QPushButton[kind="primary"] QLabel, QPushButton[kind="danger"] QLabel { color: {white}; }
QPushButton[kind="amber"] QLabel { color: {amberInk}; }

QPushButton[kind="text"] { background-color: transparent; color: {primary}; border: 2px solid transparent;
  border-radius: 20px; padding: 0 10px; min-height: 36px; min-width: 24px; }
QPushButton[kind="text"]:hover, QPushButton[kind="text"]:pressed { background-color: {lightGreen}; }
QPushButton[kind="text"]:disabled { color: {hint}; background-color: transparent; }

QPushButton[kind="toastAction"] { background-color: transparent; color: {amber}; border: 2px solid transparent;
  border-radius: 8px; padding: 0 8px; min-height: 32px; font-weight: 700; }
QPushButton[kind="toastAction"]:hover, QPushButton[kind="toastAction"]:pressed { background-color: rgba(255, 255, 255, 30); }

QPushButton[kind="chip"] { background-color: {white}; color: {chipInk}; border: 1px solid {border};
  border-radius: {radiusSmall}; padding: 0 12px; min-height: 30px; min-width: 0; font-size: {fontChip}; font-weight: 600; }
QPushButton[kind="chip"]:hover { background-color: {line}; }
QPushButton[kind="chip"]:checked { background-color: {primary}; color: {white}; border-color: {primary}; }

QPushButton[kind="icon"], QToolButton { background-color: transparent; color: {ink}; border: 2px solid transparent;
  border-radius: 20px; padding: 0; min-height: 36px; min-width: 36px; }
QPushButton[kind="icon"]:hover, QToolButton:hover { background-color: {line}; }
QPushButton[kind="icon"]:pressed, QToolButton:pressed { background-color: {lightGreen}; }

/* A calendar's month and year stand on its band of the highlight colour. */
#qt_calendar_navigationbar QToolButton { color: {white}; }
#qt_calendar_navigationbar QToolButton:hover, #qt_calendar_navigationbar QToolButton:pressed { background-color: rgba(255, 255, 255, 40); }

/* A button that opens a short list of choices reads as a drop-down: framed, its arrow beside the text. */
QToolButton[kind="chooser"] { background-color: {white}; border: 1px solid {border}; border-radius: {radius};
  padding: 6px 30px 6px 10px; }
QToolButton[kind="chooser"][compact="true"] { padding: 3px 30px 3px 10px; min-height: 24px; }
QToolButton[kind="chooser"]::menu-indicator { subcontrol-origin: padding; subcontrol-position: center right; right: 10px; }
QToolButton[kind="nav"] { color: {muted}; font-size: 12px; font-weight: 500; border-radius: 16px; padding: 4px 12px; }
QToolButton[kind="nav"]:checked { color: {darkGreen}; font-weight: 700; background-color: {lightGreen}; }

/* Inputs */
QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox, QComboBox {
  background-color: {white}; color: {ink}; border: 1px solid {border}; border-radius: {radius};
  padding: 13px 14px; selection-background-color: {lightGreen}; selection-color: {deepestGreen}; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus {
  border: {focusBorder} solid {focusGreen}; padding: 12px 13px; }
QLineEdit[error="true"], QPlainTextEdit[error="true"], QTextEdit[error="true"], QAbstractSpinBox[error="true"], QComboBox[error="true"] {
  border: 1px solid {error}; padding: 13px 14px; }
QLineEdit[error="true"]:focus, QPlainTextEdit[error="true"]:focus, QTextEdit[error="true"]:focus,
QAbstractSpinBox[error="true"]:focus, QComboBox[error="true"]:focus { border: {focusBorder} solid {error}; padding: 12px 13px; }
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled {
  background-color: {page}; color: {muted}; }
/* A drop-down opens its list under the field (over it where there is more room above), never laid
   over the field around the chosen entry with arrows to scroll it. */
QComboBox { combobox-popup: 0; }
QComboBox::drop-down { border: none; width: 28px; }
QComboBox QAbstractItemView { background-color: {white}; border: 1px solid {border}; selection-background-color: {lightGreen};
  selection-color: {deepestGreen}; outline: none; }
*[dense="true"] QLineEdit, *[dense="true"] QAbstractSpinBox, *[dense="true"] QComboBox { padding: 8px 10px; }
*[dense="true"] QLineEdit:focus, *[dense="true"] QAbstractSpinBox:focus, *[dense="true"] QComboBox:focus { padding: 7px 9px; }

/* Menus, progress, lists, tables */
QMenu { background-color: {white}; border: 1px solid {border}; border-radius: {radius}; padding: 6px 0; }
QMenu::item { padding: 8px 20px; background: transparent; }
QMenu::item:selected { background-color: {lightGreen}; color: {deepestGreen}; }
QMenu::separator { height: 1px; background: {line}; margin: 4px 0; }
QProgressBar { background-color: {line}; border: none; border-radius: 3px; text-align: center; max-height: 6px; }
QProgressBar::chunk { background-color: {spinnerGreen}; border-radius: 3px; }
QListView, QTreeView, QTableView { background-color: {white}; border: 1px solid {border}; border-radius: {radius};
  selection-background-color: {lightGreen}; selection-color: {deepestGreen}; outline: none; }
QListView::item { padding: 10px 14px; }
QHeaderView::section { background-color: {page}; color: {muted}; font-size: {fontSmall}; border: none;
  border-bottom: 1px solid {border}; padding: 8px 10px; }

/* The desktop copy */
*[desktop="true"] QLabel[look="title"] { font-size: {fontTitleDesktop}; }
*[desktop="true"] QPushButton { color: {chipInk}; border-radius: {radiusDesktop}; padding: 0 13px;
  min-height: 38px; min-width: 34px; font-size: {fontButtonDesktop}; }
*[desktop="true"] QPushButton[kind="primary"], *[desktop="true"] QPushButton[kind="amber"], *[desktop="true"] QPushButton[kind="danger"] {
  border-radius: {radiusDesktop}; padding: 0 14px; min-height: 36px; min-width: 32px;
  font-size: {fontButtonDesktop}; font-weight: 600; }
*[desktop="true"] QPushButton[kind="primary"] { color: {white}; }
*[desktop="true"] QPushButton[kind="amber"] { color: {amberInk}; }
*[desktop="true"] QPushButton[kind="danger"] { color: {white}; }
*[desktop="true"] QPushButton[kind="text"] { color: {primary}; border-radius: {radiusDesktop}; padding: 0 10px;
  min-height: 36px; min-width: 24px; font-size: {fontButtonDesktop}; }
*[desktop="true"] QPushButton[kind="chip"] { color: {chipInk}; border-radius: {radiusSmall}; padding: 0 12px;
  min-height: 30px; min-width: 0; font-size: {fontChip}; }
*[desktop="true"] QPushButton[kind="chip"]:checked { color: {white}; }
*[desktop="true"] QPushButton[kind="icon"], *[desktop="true"] QToolButton { border-radius: {radiusDesktop};
  min-height: 36px; min-width: 36px; padding: 0; }
*[desktop="true"] QPushButton:disabled { color: {hint}; }
*[desktop="true"] QPushButton[kind="primary"]:disabled, *[desktop="true"] QPushButton[kind="danger"]:disabled { color: {white}; }
*[desktop="true"] QPushButton[kind="amber"]:disabled { color: {amberInkDisabled}; }
/* The choosers of a line of a bill stand low, so a line reads in one glance. */
QPushButton[kind="text"][compact="true"], *[desktop="true"] QPushButton[kind="text"][compact="true"] { min-height: 28px; }
*[desktop="true"] QLineEdit, *[desktop="true"] QAbstractSpinBox, *[desktop="true"] QComboBox,
*[desktop="true"] QPlainTextEdit, *[desktop="true"] QTextEdit { border-radius: {radiusDesktopInput}; padding: 11px 12px; }
*[desktop="true"] QLineEdit:focus, *[desktop="true"] QAbstractSpinBox:focus, *[desktop="true"] QComboBox:focus,
*[desktop="true"] QPlainTextEdit:focus, *[desktop="true"] QTextEdit:focus {
  border: {focusBorderDesktop} solid {focusGreen}; padding: {desktopFocusPadV} {desktopFocusPadH}; }
*[desktop="true"] QLineEdit[error="true"]:focus, *[desktop="true"] QAbstractSpinBox[error="true"]:focus,
*[desktop="true"] QComboBox[error="true"]:focus, *[desktop="true"] QPlainTextEdit[error="true"]:focus,
*[desktop="true"] QTextEdit[error="true"]:focus { border: {focusBorder} solid {error}; padding: {desktopErrorPadV} {desktopErrorPadH}; }
*[desktop="true"] *[dense="true"] QLineEdit, *[desktop="true"] *[dense="true"] QAbstractSpinBox,
*[desktop="true"] *[dense="true"] QComboBox { padding: 8px 10px; }

/* Desktop-page buttons: 40 high wherever they stand */
QPushButton[web="true"] { border-radius: {radiusDesktop}; padding: 0 13px; min-height: 38px; min-width: 0;
  font-size: {fontButtonDesktop}; font-weight: 600; }
QPushButton[web="true"][kind="primary"], QPushButton[web="true"][kind="amber"] { padding: 0 14px; min-height: 36px; }
QPushButton[web="true"][kind="outline"] { color: {chipInk}; }
QPushButton[web="true"][kind="outline"]:disabled { color: {hint}; }

/* The language switch on the dark side menu */
QPushButton[kind="langToggle"] { background-color: {onDarkFill}; color: {white}; border: 1px solid {onDarkLine};
  border-radius: 15px; padding: 0 12px; min-height: 28px; min-width: 0; font-size: {fontSmall}; font-weight: 600; }
QPushButton[kind="langToggle"]:hover, QPushButton[kind="langToggle"]:pressed { background-color: {onDarkLine}; }
)QSS";
}  // namespace

// The sheet has tokens for the inks only, so a widget that needs the fill of a tone gets it here.
QColor AppTheme::toneBackground(Tone t) { return QColor::fromRgba(toneOf(t).background); }
QColor AppTheme::toneInk(Tone t) { return QColor::fromRgba(toneOf(t).ink); }
// The value to store in a label's "tone" property so that the sheet's rule for that tone matches.
QString AppTheme::toneName(Tone t) { return QString::fromLatin1(toneOf(t).name); }

// Serves whatever the sheet does not reach: the dialogs left without it, and widgets that paint
// their own text with a pen from the palette, as ElideLabel and OneLine do. setColor() without a
// group sets the active, inactive and disabled colours alike.
QPalette AppTheme::palette() {
  QPalette p;
  const QColor c_ink = color(ink), c_white = color(white);
  p.setColor(QPalette::Window, color(page));
  p.setColor(QPalette::WindowText, c_ink);
  p.setColor(QPalette::Base, c_white);
  p.setColor(QPalette::AlternateBase, color(line));
  p.setColor(QPalette::Text, c_ink);
  p.setColor(QPalette::PlaceholderText, color(hint));
  p.setColor(QPalette::Button, c_white);
  p.setColor(QPalette::ButtonText, c_ink);
  p.setColor(QPalette::BrightText, c_white);
  p.setColor(QPalette::Highlight, color(primary));
  p.setColor(QPalette::HighlightedText, c_white);
  p.setColor(QPalette::Link, color(primary));
  p.setColor(QPalette::LinkVisited, color(darkGreen));
  p.setColor(QPalette::ToolTipBase, color(toastGreen));
  p.setColor(QPalette::ToolTipText, c_white);
  p.setColor(QPalette::Light, c_white);
  p.setColor(QPalette::Midlight, color(line));
  p.setColor(QPalette::Mid, color(border));
  p.setColor(QPalette::Dark, color(muted));
  p.setColor(QPalette::Shadow, color(border));  // nothing casts a shadow
  // The disabled colours must come after the calls above, which also set the disabled group and
  // would overwrite them. They agree with the sheet: a disabled field reads in the muted colour, a
  // disabled button in the hint colour.
  p.setColor(QPalette::Disabled, QPalette::Text, color(muted));
  p.setColor(QPalette::Disabled, QPalette::WindowText, color(hint));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, color(hint));
  p.setColor(QPalette::Disabled, QPalette::Highlight, color(paleGreen));
  return p;
}

// Builds the whole sheet anew on each call: first a table from token names to values, then one
// pass over kSheet that puts the values in. apply() calls it once and leaves the result with the
// SheetKeeper.
QString AppTheme::styleSheet() {
  // The keys are the token names without their braces and must be spelled as in kSheet. A token
  // that has no entry here stays in the sheet as it is written, braces included, and its
  // declaration then has no usable value.
  const QHash<QString, QString> v = {
      {QStringLiteral("primary"), hex(primary)},
      {QStringLiteral("darkGreen"), hex(darkGreen)},
      {QStringLiteral("deepestGreen"), hex(deepestGreen)},
      {QStringLiteral("lightGreen"), hex(lightGreen)},
      {QStringLiteral("paleGreen"), hex(paleGreen)},
      {QStringLiteral("focusGreen"), hex(focusGreen)},
      {QStringLiteral("spinnerGreen"), hex(spinnerGreen)},
      {QStringLiteral("toastGreen"), hex(toastGreen)},
      {QStringLiteral("toastRed"), hex(toastRed)},
      {QStringLiteral("amber"), hex(amber)},
      {QStringLiteral("amberPressed"), QColor::fromRgba(amber).darker(108).name()},
      {QStringLiteral("amberDisabled"), rgba(amber, 0.45)},
      {QStringLiteral("amberInk"), hex(amberInk)},
      {QStringLiteral("amberInkDisabled"), rgba(amberInk, 0.5)},
      {QStringLiteral("ink"), hex(ink)},
      {QStringLiteral("chipInk"), hex(chipInk)},
      {QStringLiteral("muted"), hex(muted)},
      {QStringLiteral("hint"), hex(hint)},
      {QStringLiteral("border"), hex(border)},
      {QStringLiteral("line"), hex(line)},
      {QStringLiteral("page"), hex(page)},
      {QStringLiteral("error"), hex(error)},
      {QStringLiteral("errorDisabled"), rgba(error, 0.45)},
      // A red deep enough for white text on it to read at 4.5:1; the error colour gives 3.7:1.
      {QStringLiteral("dangerFill"), QStringLiteral("#c62828")},
      {QStringLiteral("white"), hex(white)},
      {QStringLiteral("onDarkFill"), rgba(white, 0.12)},
      {QStringLiteral("onDarkLine"), rgba(white, 0.25)},
      {QStringLiteral("okInk"), toneInk(Tone::ok).name()},
      {QStringLiteral("warnInk"), toneInk(Tone::warn).name()},
      {QStringLiteral("badInk"), toneInk(Tone::bad).name()},
      {QStringLiteral("infoInk"), toneInk(Tone::info).name()},
      {QStringLiteral("neutralInk"), toneInk(Tone::neutral).name()},
      {QStringLiteral("font"), QString::fromLatin1(fontFamily())},
      {QStringLiteral("fontBody"), px(fontBody)},
      {QStringLiteral("fontSmall"), px(fontSmall)},
      {QStringLiteral("fontLabel"), px(fontLabel)},
      {QStringLiteral("fontCaption"), px(fontCaption)},
      {QStringLiteral("fontSection"), px(fontSection)},
      {QStringLiteral("fontTitleMedium"), px(fontTitleMedium)},
      {QStringLiteral("fontTitle"), px(fontTitle)},
      {QStringLiteral("fontTitleDesktop"), px(fontTitleDesktop)},
      {QStringLiteral("fontHeadline"), px(fontHeadline)},
      {QStringLiteral("fontButton"), px(fontButton)},
      {QStringLiteral("fontChip"), px(fontChip)},
      {QStringLiteral("fontButtonDesktop"), px(fontButtonDesktop)},
      {QStringLiteral("radius"), px(radius)},
      {QStringLiteral("radiusDialog"), px(radiusDialog)},
      {QStringLiteral("radiusSheet"), px(radiusSheet)},
      {QStringLiteral("radiusDesktop"), px(radiusDesktop)},
      {QStringLiteral("radiusDesktopInput"), px(radiusDesktopInput)},
      {QStringLiteral("radiusSmall"), px(radiusSmall)},
      {QStringLiteral("bottomBarHeight"), px(bottomBarHeight)},
      {QStringLiteral("outlinedBorder"), px(borderOutlined)},
      {QStringLiteral("focusBorder"), px(borderFocus)},
      {QStringLiteral("focusBorderDesktop"), px(borderFocusDesktop)},
      // A thicker focus border eats into the padding so the text does not jump.
      {QStringLiteral("desktopFocusPadV"), px(12 - qRound(borderFocusDesktop))},
      {QStringLiteral("desktopFocusPadH"), px(13 - qRound(borderFocusDesktop))},
      {QStringLiteral("desktopErrorPadV"), px(12 - qRound(borderFocus))},
      {QStringLiteral("desktopErrorPadH"), px(13 - qRound(borderFocus))},
  };
  QString out;
  const QString src = QString::fromUtf8(kSheet);
  // Most tokens change in length when they are replaced; a quarter more room than the source keeps
  // the string from being moved repeatedly as it grows.
  out.reserve(src.size() + src.size() / 4);
  // The step is left out of the loop's head because it differs: a replaced token is skipped whole,
  // anything else moves on by one character. Values go straight to the output and are not searched
  // for tokens themselves, so a value cannot refer to another token.
  for (qsizetype i = 0; i < src.size();) {
    const QChar c = src.at(i);
    if (c == QLatin1Char('{')) {
      // The braces of a rule look like the start of a token too. In "QDialog { background-color:
      // {white}; }" the first brace finds the one after white, and the text between, "
      // background-color: {white", is no key. So that brace is copied as it stands, and the scan
      // goes on by single characters until it meets {white}.
      const qsizetype end = src.indexOf(QLatin1Char('}'), i);
      // Leaves out both a missing closing brace, where end is -1, and an empty pair, where end is
      // i + 1.
      if (end > i + 1) {
        const QString key = src.mid(i + 1, end - i - 1);
        auto it = v.constFind(key);
        if (it != v.constEnd()) {
          out += it.value();
          i = end + 1;
          continue;
        }
      }
    }
    // Reached by ordinary characters and by a brace that opens a rule or an unknown name.
    out += c;
    ++i;
  }
  return out;
}

namespace {

// Set on a window that was given the program's sheet by SheetKeeper.
const char* const kSheetGiven = "appSheetGiven";

// The dialogs Qt makes for the system's own tasks (choosing a file, printing) keep their own look:
// the program's sheet, made for its own controls, cuts their labels and crowds their rows.
bool platformDialog(const QWidget* w) {
  // Class names are compared as text, so the headers of these dialogs are not needed here.
  static const char* const kinds[] = {"QFileDialog",         "QPrintDialog", "QPageSetupDialog",
                                      "QPrintPreviewDialog", "QColorDialog", "QFontDialog"};
  // inherits() also accepts subclasses, so a dialog derived from one of these is left without the
  // sheet as well.
  for (const char* kind : kinds)
    if (w->inherits(kind)) return true;
  return false;
}

// A drop-down makes the list of its choices without a parent and polishes it before moving it
// into the drop-down's popup, a child of the drop-down, where it takes the window's sheet. Given
// a sheet of its own meanwhile, each drop-down would parse the program's whole sheet again.
bool comboList(const QWidget* w) { return w->inherits("QComboBoxListView"); }

// Gives the program's sheet to each window without a parent as it is first polished (a window
// with a parent takes it from there), except platform dialogs, which are opened without one.
// A widget given the sheet while it had no parent drops its copy once it has one.
//
// A plain widget without a parent is a window only once it is shown as one: until then it is a
// part made apart (a list's rows, a page) that is polished early, as its size is read, and is
// then placed in a window. Given the whole sheet, such a part would read every rule of it and
// then style each of its widgets twice more as it lost the sheet and took its window's.
class SheetKeeper : public QObject {
public:
  // The application is the parent, so it must exist by now, and it deletes the keeper when it
  // goes.
  explicit SheetKeeper(QString sheet) : QObject(qApp), _sheet(std::move(sheet)) {}

protected:
  // Deals with two cases: a change of parent may take the sheet off a widget, while a polish or a
  // show may give it to the window around the widget. Whichever path is taken, the result is
  // false, so the widget still gets its event; returning true would swallow it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type t = event->type();
    // The filter sits on the application and so meets the events of all its objects, timers and
    // layouts included. This test comes first to let nearly all of them through at the cost of a
    // few comparisons, and its isWidgetType() is what makes the cast below valid.
    if ((t != QEvent::Polish && t != QEvent::ParentChange && t != QEvent::Show) || !watched->isWidgetType())
      return false;
    auto* w = static_cast<QWidget*>(watched);
    if (t == QEvent::ParentChange) {
      // Only a widget that was given the sheet here and now has a parent is changed. One that
      // moves the other way, out of its parent, waits for its next polish or show.
      if (w->parentWidget() && w->property(kSheetGiven).toBool()) {
        // An invalid QVariant removes the property. Without the mark, the widget can be given the
        // sheet again should it become a window without a parent later.
        w->setProperty(kSheetGiven, QVariant());
        // Rules the widget had of its own stand behind the sheet and must stay: from the sheet, a
        // line break and "color: red", what remains is "color: red". If the widget's sheet was
        // replaced meanwhile, it no longer starts with the program's and is left alone.
        QString own = w->styleSheet();
        if (own.startsWith(_sheet)) w->setStyleSheet(own.mid(_sheet.size()).trimmed());
      }
      return false;
    }
    // A window polished before it was shown takes the sheet as it shows.
    if (t == QEvent::Show && w->parentWidget()) return false;
    // A polish may arrive for a widget deep inside a window, but the sheet belongs on the
    // outermost one, from where it reaches the rest. For a show, w has no parent at this point and
    // is the window itself.
    QWidget* top = w->window();
    // A dialog with a parent is a window of its own but takes the sheet from that parent, so it is
    // passed over. The two tests by class name stand last because they compare strings, which the
    // cheaper tests before them often spare.
    if (top->parentWidget() || top->property(kSheetGiven).toBool() || platformDialog(top) || comboList(top))
      return false;
    // Qt sets this attribute once show() or hide() was called on the widget. A page built apart
    // has the type Qt::Window while it has no parent, so it is left without the sheet here; placed
    // in a window later, it has no mark and nothing to take off. A dialog or a popup has another
    // type and is served at its first polish.
    if (top->windowType() == Qt::Window && !top->testAttribute(Qt::WA_WState_ExplicitShowHide)) return false;
    // The mark is set before the sheet, so an event raised while the sheet is being applied finds
    // the window already served and does not add the sheet a second time.
    top->setProperty(kSheetGiven, true);
    // setStyleSheet() replaces the old sheet as a whole, so the window's own rules have to be read
    // first and joined on again.
    const QString own = top->styleSheet();
    // The program's rules come first, so the window's own rules still win over them.
    top->setStyleSheet(own.isEmpty() ? _sheet : _sheet + QLatin1Char('\n') + own);
    return false;
  }

private:
  // Must stay the same for as long as the keeper lives: the branch for a new parent recognises the
  // program's part of a widget's sheet by comparing its beginning with this text.
  QString _sheet;
};

// The application owns the keeper. A QPointer turns null when the keeper is deleted, so apply() on
// a later application makes a new one instead of using a dangling pointer.
QPointer<SheetKeeper> theKeeper;

}  // namespace

// Sets up the whole look, and needs a QApplication that exists already. Called again, it sets
// style, font and palette once more but keeps the first keeper and its sheet, so windows are not
// given the rules twice.
void AppTheme::apply(QApplication& app) {
  // Fusion draws the same on every platform, so the sheet gives one look everywhere.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(new AppStyle(fusion));
  QFont f(QString::fromLatin1(fontFamily()));
  // The size is set in pixels, like the font sizes in the sheet, so text without a rule of its own
  // keeps its proportion to text that has one.
  f.setPixelSize(fontBody);
  app.setFont(f);
  app.setPalette(palette());
  // The sheet goes to the program's windows, not to the application, so that platform dialogs
  // are left as the system draws them.
  if (!theKeeper) {
    // The sheet is filled in once here, and the keeper hands the same text to each window it
    // serves.
    theKeeper = new SheetKeeper(styleSheet());
    // Windows polished before this line are not visited again by the filter until they are shown
    // or polished, so the theme has to be applied before the first window is built.
    app.installEventFilter(theKeeper);
  }
  FocusRing::install();
  WheelGuard::install();
  DropDownFit::install();
  ButtonKeys::install();
  PasteCut::install();
}

// Switches an area between the two sets of rules. The sheet's desktop rules are written as
// *[desktop="true"] followed by a control, so they reach what lies inside the area, and all of
// that has to be polished again, not just the area.
void AppTheme::desktop(QWidget* area, bool on) {
  // A property that was never set reads as false, so switching off an area that was never on does
  // nothing. Leaving early also spares the cost of polishing a whole tree for no change.
  if (!area || area->property("desktop").toBool() == on) return;
  area->setProperty("desktop", on);
  repolishTree(area);
}

// Looks at w itself and then at its parents, as the sheet's desktop rules apply anywhere below a
// marked area. One marked ancestor is enough: an inner area set to false inside a desktop one
// still counts as desktop. Null gives false.
bool AppTheme::isDesktop(const QWidget* w) {
  for (; w; w = w->parentWidget())
    if (w->property("desktop").toBool()) return true;
  return false;
}

// Changes a property that the sheet selects by and has the rules matched again for w. The widgets
// below w are not polished here; where a rule reaches them through a parent's property, as
// *[dense="true"] QLineEdit does, repolishTree() is the one that goes through them.
void AppTheme::setProp(QWidget* w, const char* name, const QVariant& value) {
  // An equal value costs nothing, so callers may set the same state repeatedly, for instance an
  // error mark while somebody types.
  if (!w || w->property(name) == value) return;
  w->setProperty(name, value);
  // A widget not polished yet takes the property at its first polish. Polishing it early would
  // make the sheet remember its font before the owner has finished setting it up.
  if (!w->testAttribute(Qt::WA_WState_Polished)) return;
  // Unpolishing drops what the style prepared for the old property values; polishing then matches
  // the rules against the new ones. The order matters, as polishing first would have its result
  // undone.
  w->style()->unpolish(w);
  w->style()->polish(w);
  w->update();
}

// Matches the rules again for w and all widgets under it, for a property on a parent that decides
// how its descendants look. Null is let pass.
void AppTheme::repolishTree(QWidget* w) {
  if (!w) return;
  // A widget not polished yet takes the properties at its first polish: polishing it here would
  // only style it twice (a screen still being built is mostly such widgets).
  const auto again = [](QWidget* k) {
    if (!k->testAttribute(Qt::WA_WState_Polished)) return;
    k->style()->unpolish(k);
    k->style()->polish(k);
  };
  again(w);
  // The search goes through all levels, not only direct children, and gives a list made
  // beforehand, so the loop does not walk the tree while styles are being changed.
  const auto kids = w->findChildren<QWidget*>();
  for (QWidget* k : kids) {
    again(k);
    // Other rules can mean other paddings, fonts and least heights: a plain button has min-height
    // 42px, and 38px in a desktop area. The layouts have to ask for the sizes again or they would
    // keep the old ones. This is done for widgets not polished yet as well.
    k->updateGeometry();
  }
  w->updateGeometry();
  w->update();
}
