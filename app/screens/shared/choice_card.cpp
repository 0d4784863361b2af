#include "screens/shared/choice_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/lang.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

ChoiceCard::ChoiceCard(const QString& title, const QString& line, const QString& icon, std::function<void()> onChoose,
                       QWidget* parent)
    : QFrame(parent), _titleSrc(title), _lineSrc(line), _icon(icon), _onChoose(std::move(onChoose)) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(AppTheme::spaceM, AppTheme::spaceM, AppTheme::spaceM, AppTheme::spaceM);
  row->setSpacing(AppTheme::spaceM);
  _mark = new QLabel();
  _mark->setFixedSize(24, 24);
  row->addWidget(_mark, 0, Qt::AlignTop);
  auto* col = new QVBoxLayout();
  col->setSpacing(2);
  _title = new QLabel();
  _title->setObjectName(QStringLiteral("choiceTitle"));
  _title->setProperty("look", QStringLiteral("strong"));
  _title->setTextFormat(Qt::PlainText);
  _title->setWordWrap(true);
  _line = new QLabel();
  _line->setObjectName(QStringLiteral("choiceLine"));
  _line->setProperty("look", QStringLiteral("muted"));
  _line->setTextFormat(Qt::PlainText);
  _line->setWordWrap(true);
  col->addWidget(_title);
  col->addWidget(_line);
  // The texts keep to the card's top: beside a card whose line takes more lines, the title stands
  // level with the other card's rather than sinking to the middle of its taller card.
  col->addStretch(1);
  row->addLayout(col, 1);
  retranslate();
  restyle();
}

void ChoiceCard::setChosen(bool chosen) {
  if (_chosen == chosen) return;
  _chosen = chosen;
  restyle();
}

void ChoiceCard::restyle() {
  const QColor teal = AppTheme::color(AppTheme::primary);
  setStyleSheet(QStringLiteral("ChoiceCard { background: %1; border: %2px solid %3; border-radius: %4px; }")
                    .arg(AppTheme::color(_chosen ? AppTheme::totalGreen : AppTheme::white).name())
                    .arg(_chosen ? 2 : 1)
                    .arg((_chosen ? teal : AppTheme::color(AppTheme::border)).name())
                    .arg(AppTheme::radius));
  // The chosen card's ring is a pixel thicker; the other's content stands a pixel further in, so
  // the texts of cards side by side start at one height whichever is chosen.
  if (layout()) {
    const int in = AppTheme::spaceM + (_chosen ? 0 : 1);
    layout()->setContentsMargins(in, in, in, in);
  }
  const QColor ink = _chosen ? teal : AppTheme::color(AppTheme::muted);
  const QString icon = !_icon.isEmpty() ? _icon : (_chosen ? QStringLiteral("check_circle") : QString());
  if (!icon.isEmpty()) {
    _mark->setPixmap(AppIcons::pixmap(icon, ink, 22));
    _mark->setStyleSheet(QString());
  } else {
    // An empty radio ring.
    _mark->setPixmap(QPixmap());
    _mark->setStyleSheet(QStringLiteral("QLabel { border: 2px solid %1; border-radius: 10px; margin: 1px; }")
                             .arg(AppTheme::color(AppTheme::hint).name()));
  }
}

void ChoiceCard::setLine(const QString& line) {
  _lineSrc = line;
  retranslate();
}

void ChoiceCard::retranslate() {
  _title->setText(::tr(_titleSrc));
  _line->setText(::tr(_lineSrc));
}

void ChoiceCard::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && isEnabled() && _onChoose) _onChoose();
  QFrame::mouseReleaseEvent(e);
}

void ChoiceCard::keyPressEvent(QKeyEvent* e) {
  if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && _onChoose) {
    _onChoose();
    return;
  }
  QFrame::keyPressEvent(e);
}

void ChoiceCard::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QFrame::changeEvent(e);
}
