/*
 * Builds a modal sheet with one card per batch of a bill line and hands the pick back through a
 * future. The constructor lays out the rows with empty name and stock labels; retranslate fills
 * them in, and does so again at a language change. A press on a row or its plus goes through
 * choose, which stores the answer and accepts the dialog, and pickBatchSheet turns the end of the
 * dialog into the future's single result. The sheet keeps its own copy of the line, so later texts
 * match the rows built at the start.
 */
#include "screens/selling/batch_sheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPromise>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "core/fmt.h"
#include "core/lang.h"
#include "core/level_words.h"
#include "screens/selling/bill_text.h"
#include "services/session.h"
#include "widgets/layout/app_card.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

LineBatchSheet::LineBatchSheet(const CartLine& line, QWidget* parent) : QDialog(parent), _line(line) {
  setObjectName(QStringLiteral("batchSheet"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL);
  layout->setSpacing(AppTheme::spaceS);
  auto* title = new QLabel(this);
  title->setObjectName(QStringLiteral("sheetTitle"));
  title->setProperty("look", QStringLiteral("titleMedium"));
  title->setTextFormat(Qt::PlainText);
  title->setWordWrap(true);
  auto* hint = new QLabel(this);
  hint->setObjectName(QStringLiteral("sheetHint"));
  hint->setProperty("look", QStringLiteral("muted"));
  hint->setTextFormat(Qt::PlainText);
  hint->setWordWrap(true);
  layout->addWidget(title);
  layout->addWidget(hint);
  const PackLevels levels = line.levels();
  for (const CartBatch& b : line.batches) {
    // When no batch has the line's uid, no row is marked.
    const bool chosen = b.uid == line.batch;
    auto* body = new QWidget();
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppTheme::spaceS);
    auto* radio = new QLabel(body);
    radio->setObjectName(QStringLiteral("radio"));
    radio->setProperty("on", chosen);
    radio->setPixmap(AppIcons::pixmap(chosen ? QStringLiteral("check_circle") : QStringLiteral("minus"),
                                      AppTheme::color(chosen ? AppTheme::primary : AppTheme::hint), 20));
    row->addWidget(radio);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* name = new QLabel(body);
    name->setObjectName(QStringLiteral("batchName"));
    name->setProperty("look", QStringLiteral("strong"));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    auto* left = new QLabel(body);
    left->setObjectName(QStringLiteral("batchLeft"));
    left->setProperty("look", QStringLiteral("muted"));
    left->setTextFormat(Qt::PlainText);
    left->setProperty("qty", b.qty);
    texts->addWidget(name);
    texts->addWidget(left);
    row->addLayout(texts, 1);
    // The batch price is multiplied by the line's size: a price of 5 with a lineSize of 10 comes
    // to 50.
    auto* price = new QLabel(Session::instance().currency() + QLatin1Char(' ') +
                                 Fmt::number(b.price * line.lineSize),
                             body);
    price->setObjectName(QStringLiteral("batchPrice"));
    price->setTextFormat(Qt::PlainText);
    row->addWidget(price);
    auto* plus = new QToolButton(body);
    plus->setObjectName(QStringLiteral("addBatch_") + b.uid);
    plus->setIcon(AppIcons::icon(QStringLiteral("plus"), AppTheme::color(AppTheme::primary),
                                 AppTheme::color(AppTheme::hint), 18));
    // The uid is copied into the lambda, since the reference b does not outlive this loop.
    connect(plus, &QToolButton::clicked, this, [this, uid = b.uid] { choose(uid, true); });
    row->addWidget(plus);
    auto* card = new AppCard(body, this);
    card->setObjectName(QStringLiteral("batchRow_") + b.uid);
    if (chosen) card->setColor(AppTheme::color(AppTheme::lightGreen));
    card->setOnTap([this, uid = b.uid] { choose(uid, false); });
    layout->addWidget(card);
    (void)levels;
  }
  setMinimumWidth(340);
  // Must come after the rows: it finds the labels by object name and sets texts only on those that
  // exist.
  retranslate();
}

// The choice is stored before accept, because accept emits finished and the handler in
// pickBatchSheet reads choice() right then.
void LineBatchSheet::choose(const QString& uid, bool newLine) {
  _choice = BatchChoice{newLine, uid};
  accept();
}

void LineBatchSheet::retranslate() {
  setWindowTitle(::tr("Batches of {name}", {{"name", _line.name}}));
  findChild<QLabel*>(QStringLiteral("sheetTitle"))->setText(windowTitle());
  findChild<QLabel*>(QStringLiteral("sheetHint"))
      ->setText(::tr("Tap a batch to sell this line from it. Plus adds it as another line."));
  const PackLevels levels = shownLevels(_line.levels());
  // Labels and batches are matched by position, so the constructor has to add rows in the order of
  // _line.batches. The loop stops at the shortest of the three lists.
  const auto names = findChildren<QLabel*>(QStringLiteral("batchName"));
  const auto lefts = findChildren<QLabel*>(QStringLiteral("batchLeft"));
  for (int i = 0; i < _line.batches.size() && i < names.size() && i < lefts.size(); ++i) {
    names[i]->setText(batchLabel(_line.batches[i]));
    lefts[i]->setText(::tr("{qty} left", {{"qty", Fmt::levelsQty(_line.batches[i].qty, levels)}}));
  }
  // Reaches every tool button in the sheet, so one added for another purpose would get this tip
  // too.
  for (QToolButton* b : findChildren<QToolButton*>()) b->setToolTip(::tr("Add as another line"));
}

void LineBatchSheet::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QDialog::changeEvent(e);
}

QFuture<std::optional<BatchChoice>> pickBatchSheet(QWidget* context, const CartLine& line) {
  // Shared because a QPromise cannot be copied, while both handlers below need it for as long as
  // the sheet lives.
  auto promise = std::make_shared<QPromise<std::optional<BatchChoice>>>();
  QFuture<std::optional<BatchChoice>> future = promise->future();
  promise->start();
  QWidget* window = context ? context->window() : nullptr;
  auto* sheet = new LineBatchSheet(line, window);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  // The first call answers and later ones return at once. After a choice, finished gives the
  // result, then the deletion on close fires destroyed, which must not add a second one.
  auto answer = [promise](std::optional<BatchChoice> v) {
    if (promise->future().isFinished()) return;
    promise->addResult(v);
    promise->finish();
  };
  QObject::connect(sheet, &QDialog::finished, sheet, [sheet, answer](int result) {
    answer(result == QDialog::Accepted ? sheet->choice() : std::nullopt);
  });
  // Covers a sheet deleted without finishing, for instance together with its parent window: the
  // caller gets an empty answer instead of a cancelled future.
  QObject::connect(sheet, &QObject::destroyed, [answer] { answer(std::nullopt); });
  if (window) {
    // As tall as its content, at the bottom of the window.
    sheet->adjustSize();
    // A window 1000 wide gives a sheet of 640 that starts 180 from its left edge; one 400 wide
    // gives a sheet of 400 that starts at 0.
    const int w = std::min(window->width(), 640);
    sheet->resize(w, sheet->sizeHint().height());
    const QPoint at = window->mapToGlobal(QPoint((window->width() - w) / 2, window->height() - sheet->height()));
    sheet->move(at);
  }
  // Returns at once without a nested event loop, so the caller has to wait on the future.
  sheet->open();
  return future;
}
