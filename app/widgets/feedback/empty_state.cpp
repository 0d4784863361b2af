/*
 * Stacks a badge, title, text and optional button between two stretches, which keep them centred
 * in whatever height there is. The source strings are kept beside the labels, so the constructor,
 * setTextMaker() and a language change all fill the labels through retranslate().
 */
#include "widgets/feedback/empty_state.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "core/lang.h"
#include "widgets/theme/app_theme.h"
#include "widgets/badges/icon_badge.h"

EmptyState::EmptyState(const QString& icon, const QString& title, const QString& text, QAbstractButton* action,
                       QWidget* parent)
    : QWidget(parent), _titleSrc(title), _textSrc(text) {
  setObjectName(QStringLiteral("emptyState"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(AppTheme::spaceXl, AppTheme::spaceXl, AppTheme::spaceXl, AppTheme::spaceXl);
  col->setSpacing(AppTheme::spaceS);
  col->addStretch(1);
  _badge = new IconBadge(icon, Tone::ok, 64, this);
  col->addWidget(_badge, 0, Qt::AlignHCenter);
  col->addSpacing(AppTheme::spaceS);
  _title = new QLabel(this);
  _title->setObjectName(QStringLiteral("emptyTitle"));
  _title->setTextFormat(Qt::PlainText);
  _title->setWordWrap(true);
  _title->setAlignment(Qt::AlignCenter);
  _title->setProperty("look", QStringLiteral("titleMedium"));
  col->addWidget(_title);
  _text = new QLabel(this);
  _text->setObjectName(QStringLiteral("emptyText"));
  _text->setTextFormat(Qt::PlainText);
  _text->setWordWrap(true);
  _text->setAlignment(Qt::AlignCenter);
  _text->setProperty("look", QStringLiteral("muted"));
  // Goes by the source text, so a missing text leaves no gap in the column; setTextMaker() decides
  // this again.
  _text->setVisible(!text.isEmpty());
  col->addWidget(_text);
  if (action) {
    col->addSpacing(AppTheme::spaceS);
    col->addWidget(action, 0, Qt::AlignHCenter);
  }
  col->addStretch(1);
  retranslate();
}

void EmptyState::retranslate() {
  _title->setText(::tr(_titleSrc));
  // A maker wins over the fixed text, and its result is shown as returned, so it has to translate
  // its own words.
  _text->setText(_make ? _make() : ::tr(_textSrc));
}

// An empty function brings the fixed text back, or hides the label when there is none.
void EmptyState::setTextMaker(std::function<QString()> make) {
  _make = std::move(make);
  _text->setVisible(_make || !_textSrc.isEmpty());
  retranslate();
}

void EmptyState::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
