/*
 * Builds a scrolling two-column list of key caps and descriptions from two fixed tables, and keeps
 * it fitted to the window it opens over. The constructor lays out the widgets with empty labels,
 * while section() records each label beside its untranslated strings. retranslate() later fills
 * the labels from that record, so a language switch or a change of window layout needs no
 * rebuilding. fit() measures the filled labels, so texts have to be set before it runs.
 * showShortcuts() creates the dialog, opens it without blocking and ties a future to its
 * destruction.
 */
#include "widgets/dialogs/shortcuts_dialog.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "widgets/layout/layout_kit.h"
#include "widgets/theme/app_theme.h"
#include "widgets/theme/app_icons.h"

namespace {
// Upper limit of the list's width; fit() goes below it when the window is narrow.
constexpr int kContentWidth = 460;
// Minimum width of the key column. fit() adds 120 to it for the narrowest list it allows, 252.
constexpr int kKeyColumn = 132;
}  // namespace

// Built on the first call and kept for the life of the program, so the reference and the strings
// in it stay valid. QT_TR_NOOP only marks the descriptions for translation; tr() looks them up in
// retranslate().
const QList<ShortcutsDialog::Row>& ShortcutsDialog::everywhere() {
  static const QList<Row> rows{
      {"F1", QT_TR_NOOP("Home")},
      {"F2", QT_TR_NOOP("New sale")},
      {"F3", QT_TR_NOOP("Sales")},
      {"F4", QT_TR_NOOP("Add stock")},
      {"F5", QT_TR_NOOP("Medicines")},
      {"F6", QT_TR_NOOP("Customers")},
      {"F7", QT_TR_NOOP("Inventory")},
      {"F8", QT_TR_NOOP("Reports")},
      {"F9", QT_TR_NOOP("Overview")},
      {"F10", QT_TR_NOOP("Purchases")},
      {"Ctrl + /", QT_TR_NOOP("Keyboard shortcuts")},
      {"Alt + Left", QT_TR_NOOP("Back")},
      {"Enter", QT_TR_NOOP("Next field (forms)")},
      {"Tab / Shift + Tab", QT_TR_NOOP("Next / previous field")},
      {"Esc", QT_TR_NOOP("Close a window")},
  };
  return rows;
}

const QList<ShortcutsDialog::Row>& ShortcutsDialog::newSale() {
  static const QList<Row> rows{
      {"Enter (search box)", QT_TR_NOOP("Add the first match")},
      // A narrow window's counter has no bill beside it to save: the key opens the checkout,
      // where it saves.
      {"Ctrl + Enter", QT_TR_NOOP("Save the bill"), QT_TR_NOOP("Open the checkout, where it saves the bill")},
      {"Ctrl + T", QT_TR_NOOP("New bill")},
      {"Ctrl + W", QT_TR_NOOP("Close the bill")},
      {"Ctrl + Tab", QT_TR_NOOP("Next bill")},
      {"F11", QT_TR_NOOP("Full screen")},
  };
  return rows;
}

ShortcutsDialog::ShortcutsDialog(QWidget* parent)
    : QDialog(parent), _title(new QLabel(this)), _close(new QPushButton(this)) {
  setObjectName(QStringLiteral("shortcutsDialog"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(AppTheme::spaceXl, AppTheme::spaceXl, AppTheme::spaceXl, AppTheme::spaceL);
  layout->setSpacing(AppTheme::spaceM);

  auto* icon = new QLabel(this);
  icon->setPixmap(AppIcons::pixmap(QStringLiteral("keyboard"), AppTheme::color(AppTheme::primary), 28));
  icon->setAlignment(Qt::AlignHCenter);
  layout->addWidget(icon);
  _title->setObjectName(QStringLiteral("shortcutsTitle"));
  _title->setProperty("look", QStringLiteral("titleMedium"));
  _title->setTextFormat(Qt::PlainText);
  _title->setAlignment(Qt::AlignHCenter);
  layout->addWidget(_title);

  auto* content = new QWidget();
  auto* grid = new QGridLayout(content);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(AppTheme::spaceM);
  grid->setVerticalSpacing(AppTheme::spaceS);
  grid->setColumnMinimumWidth(0, kKeyColumn);
  grid->setColumnStretch(1, 1);
  // Next free grid row, advanced by section(). The first heading takes row 0 and its 15 keys rows
  // 1 to 15, row 16 is the gap, the second heading takes 17 and its 6 keys 18 to 23, which leaves
  // 24 for the stretch.
  int row = 0;
  section(grid, &row, QT_TR_NOOP("EVERYWHERE"), everywhere());
  grid->setRowMinimumHeight(row++, AppTheme::spaceS);
  section(grid, &row, QT_TR_NOOP("NEW SALE"), newSale());
  // The empty last row takes any spare height, so the rows above keep together at the top.
  grid->setRowStretch(row, 1);
  content->setFixedWidth(kContentWidth);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("shortcutsScroll"));
  scroll->setWidget(content);
  // The area paints the content's background by default; the surface behind shows instead.
  content->setAutoFillBackground(false);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setMinimumWidth(kContentWidth + scroll->verticalScrollBar()->sizeHint().width());
  layout->addWidget(scroll, 1);
  _scroll = scroll;
  _content = content;

  // The key caps: a small box with soft corners, a light fill and a thin border.
  setStyleSheet(QStringLiteral("QLabel#keyCap { background-color: %1; border: 1px solid %2; border-radius: 6px;"
                               " padding: 2px 8px; color: %3; }")
                    .arg(AppTheme::color(AppTheme::page).name(), AppTheme::color(AppTheme::border).name(),
                         AppTheme::color(AppTheme::ink).name()));

  auto* actions = new QHBoxLayout();
  actions->addStretch(1);
  _close->setObjectName(QStringLiteral("close"));
  _close->setProperty("kind", QStringLiteral("text"));
  actions->addWidget(_close);
  layout->addLayout(actions);
  connect(_close, &QPushButton::clicked, this, &QDialog::accept);
  // The filter goes on the top-level window, not on the parent, because fit() measures that
  // window.
  if (parent) parent->window()->installEventFilter(this);
  retranslate();
}

// Appends a heading and its rows from grid row *r on, and leaves *r at the first free row. _texts
// keeps the bare pointers, so the heading and the row strings must outlive the dialog; literals
// do.
void ShortcutsDialog::section(QGridLayout* grid, int* r, const char* heading, const QList<Row>& rows) {
  QWidget* box = grid->parentWidget();
  auto* head = new QLabel(box);
  head->setProperty("look", QStringLiteral("caption"));
  head->setStyleSheet(QStringLiteral("font-weight: 700;"));
  head->setTextFormat(Qt::PlainText);
  grid->addWidget(head, (*r)++, 0, 1, 2);
  _texts.append({head, heading, nullptr});
  for (const Row& row : rows) {
    // The cap sits in a cell of its own with a stretch after it, so its box stays as wide as its
    // text instead of filling the column.
    auto* keyCell = new QWidget(box);
    auto* keyRow = new QHBoxLayout(keyCell);
    keyRow->setContentsMargins(0, 0, 0, 0);
    auto* cap = new QLabel(QString::fromLatin1(row.key), keyCell);
    cap->setObjectName(QStringLiteral("keyCap"));
    cap->setProperty("look", QStringLiteral("keyCap"));
    cap->setTextFormat(Qt::PlainText);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setBold(true);
    cap->setFont(mono);
    keyRow->addWidget(cap);
    keyRow->addStretch(1);
    auto* desc = new QLabel(box);
    desc->setObjectName(QStringLiteral("shortcutDescription"));
    desc->setTextFormat(Qt::PlainText);
    // Wrapping makes the list's height depend on its width, which is why fit() asks for
    // heightForWidth().
    desc->setWordWrap(true);
    grid->addWidget(keyCell, *r, 0);
    grid->addWidget(desc, *r, 1);
    _texts.append({desc, row.description, row.narrow});
    ++*r;
  }
}

void ShortcutsDialog::retranslate() {
  setWindowTitle(tr("Keyboard shortcuts"));
  _title->setText(tr("Keyboard shortcuts"));
  _close->setText(tr("Close"));
  const bool wide = isWideLayout(parentWidget());
  // The narrow text is used only where a row has one and the layout is not wide; headings carry
  // none and keep their single text.
  for (const Text& t : _texts) t.label->setText(tr(t.narrow && !wide ? t.narrow : t.wide));
}

void ShortcutsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Comes after the base call, which may position the dialog itself, so that the place chosen by
  // fit() stands.
  fit();
}

bool ShortcutsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (parentWidget() && watched == parentWidget()->window() && event->type() == QEvent::Resize) {
    // A window that crosses to the other layout has its keys do what that layout does.
    retranslate();
    // Waits for the event loop, so the window has handled its resize before the dialog is measured
    // against it. The new texts are already set by then.
    QTimer::singleShot(0, this, &ShortcutsDialog::fit);
  }
  return QDialog::eventFilter(watched, event);
}

void ShortcutsDialog::fit() {
  // Inside the window it opens over, whatever the screen: the list scrolls when the window is
  // too low, and its column narrows (the descriptions wrap) when the window is too narrow.
  const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
  // Without a parent there is no window to measure, so a fixed room stands in.
  const QSize room = host ? host->size() - QSize(2 * AppTheme::spaceM, 2 * AppTheme::spaceM) : QSize(1366, 820);
  const QMargins m = layout()->contentsMargins();
  const int bar = _scroll->verticalScrollBar()->sizeHint().width();
  // The list gets what the margins and scroll bar leave, held between 252 and 460. If those took
  // 48 and 14, a room of 400 would give a column of 338 and a dialog of 400; a room of 300 would
  // leave 238, raised to 252, with the dialog still held to 300.
  const int column = std::clamp(room.width() - m.left() - m.right() - bar, kKeyColumn + 120, kContentWidth);
  _content->setFixedWidth(column);
  _scroll->setMinimumWidth(column + bar);
  _scroll->setMinimumHeight(0);
  const int width = qMin(column + bar + m.left() + m.right(), room.width());
  setFixedWidth(width);
  // heightForWidth() gives no positive value when height does not depend on width; the size hint
  // serves then.
  const int list = _content->heightForWidth(column) > 0 ? _content->heightForWidth(column) : _content->sizeHint().height();
  // What the dialog needs besides the list: margins, icon, title, spacing and the button row.
  const int chrome = layout()->sizeHint().height() - _scroll->sizeHint().height();
  // With 150 of chrome and a list of 600, a room of 800 gives 752 and no scrolling, while a room
  // of 500 gives 500 and the list scrolls. The floor of 200 wins even over a lower room.
  setFixedHeight(qMax(qMin(chrome + list + 2, room.height()), 200));
  if (host && host->isVisible()) {
    const QPoint centre = host->mapToGlobal(QPoint(host->width() / 2, host->height() / 2));
    move(centre - QPoint(this->width() / 2, this->height() / 2));
  }
}

void ShortcutsDialog::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QDialog::changeEvent(event);
}

QFuture<void> showShortcuts(QWidget* context) {
  auto promise = std::make_shared<QPromise<void>>();
  QFuture<void> future = promise->future();
  promise->start();
  auto* dialog = new ShortcutsDialog(context ? context->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The lambda shares ownership of the promise, keeping it alive after this function returns.
  // Finishing on destruction, not on a button, also completes the future when the parent window is
  // deleted with the dialog still open. WA_DeleteOnClose is what turns an ordinary close into that
  // destruction.
  QObject::connect(dialog, &QObject::destroyed, [promise] { promise->finish(); });
  dialog->open();
  return future;
}
