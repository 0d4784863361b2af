#include "widgets/layout/sheet_body.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/lang.h"
#include "widgets/layout/whole_scroll.h"
#include "widgets/theme/app_theme.h"

SheetBody::SheetBody(const QString& title, const QList<QWidget*>& children, QWidget* parent)
    : QWidget(parent), _titleSrc(title) {
  auto* outer = new QVBoxLayout(this);
  _outer = outer;
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // Asks for the whole height of what it holds: the sheet shows whole where the window has room
  // and scrolls only where it has not.
  auto* scroll = new WholeScroll(this);
  scroll->setFrameShape(QFrame::StyledPanel);
  _scroll = scroll;
  _scroll->setObjectName(QStringLiteral("sheetScroll"));
  // The body follows the field being typed in; it is no Tab stop of its own.
  _scroll->setFocusPolicy(Qt::NoFocus);
  auto* inner = new QWidget;
  _content = new QVBoxLayout(inner);
  _content->setContentsMargins(AppTheme::spaceL + 4, AppTheme::spaceS, AppTheme::spaceL + 4, AppTheme::spaceXl);
  _content->setSpacing(AppTheme::spaceM);
  _title = new QLabel(inner);
  _title->setObjectName(QStringLiteral("sheetTitle"));
  _title->setTextFormat(Qt::PlainText);
  _title->setWordWrap(true);
  _title->setProperty("look", QStringLiteral("headline"));
  _content->addWidget(_title);
  for (QWidget* c : children) _content->addWidget(c);
  _content->addStretch(1);
  // A sheet is white: its content shows on the sheet, not on the window's page colour.
  scroll->setClearWidget(inner);
  outer->addWidget(_scroll);
  // A field that takes the focus is scrolled into view (an on-screen keyboard or a short window
  // must never hide the field being typed in).
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { keepInView(now); });
  retranslate();
}

void SheetBody::addWidget(QWidget* w) { _content->insertWidget(_content->count() - 1, w); }

void SheetBody::setFooter(QWidget* w) {
  auto* foot = new QWidget(this);
  foot->setObjectName(QStringLiteral("sheetFooter"));
  auto* row = new QVBoxLayout(foot);
  row->setContentsMargins(AppTheme::spaceL + 4, AppTheme::spaceS, AppTheme::spaceL + 4, AppTheme::spaceL);
  row->addWidget(w);
  _outer->addWidget(foot);
}

void SheetBody::reveal(QWidget* w) {
  QTimer::singleShot(0, this, [this, field = QPointer<QWidget>(w)] {
    if (!field || !_scroll->widget() || !_scroll->widget()->isAncestorOf(field)) return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    _scroll->ensureWidgetVisible(field, 0, AppTheme::spaceM);
  });
}

void SheetBody::keepInView(QWidget* now) {
  if (!now || !_scroll->widget() || !_scroll->widget()->isAncestorOf(now)) return;
  // The whole field, not only its text cursor; once more after pending layout work, which may
  // still move it.
  auto show = [this](QWidget* field) {
    const QRect r(field->mapTo(_scroll->widget(), QPoint(0, 0)), field->size());
    _scroll->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 8, r.height() / 2 + 16);
  };
  show(now);
  QTimer::singleShot(0, this, [show, field = QPointer<QWidget>(now)] {
    if (field && field->hasFocus()) show(field);
  });
}

void SheetBody::setTitle(const QString& title, const TrArgs& args) {
  _titleSrc = title;
  _titleArgs = args;
  retranslate();
}

void SheetBody::retranslate() { _title->setText(::tr(_titleSrc, _titleArgs)); }

void SheetBody::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
