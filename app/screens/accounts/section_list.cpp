/*
 * Stacks the parts of a section in one scrolling column and reloads them on a pull. The parts are
 * handed in once, at construction, and the layout takes them over; a pull goes through refresh(),
 * which lets one reload run at a time.
 */
#include "screens/accounts/section_list.h"

#include <QFuture>
#include <QPointer>
#include <QVBoxLayout>

#include "core/futures.h"
#include "screens/accounts/local_note.h"
#include "widgets/feedback/pull_refresh.h"
#include "widgets/layout/constrained.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/theme/app_theme.h"

SectionList::SectionList(const QList<QWidget*>& children, std::function<QFuture<void>()> onRefresh, QWidget* parent)
    : QScrollArea(parent), _onRefresh(std::move(onRefresh)) {
  setObjectName(QStringLiteral("sectionList"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Always scrollable, so a pull works on short content too.
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* column = new QWidget();
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppTheme::spaceM);
  _note = new LocalNote(column);
  layout->addWidget(_note);
  for (QWidget* child : children) layout->addWidget(child);
  _foot = new QWidget(column);
  _foot->setObjectName(QStringLiteral("sectionFoot"));
  layout->addWidget(_foot);
  layout->addStretch(1);
  auto* page = new QWidget(this);
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->setContentsMargins(AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL);
  pageLayout->addWidget(new Constrained(column, std::nullopt, page));
  pageLayout->addStretch(1);
  setWidget(page);
  new PullRefresh(this, [this] { refresh(); });
}

void SectionList::refresh() {
  if (_refreshing || !_onRefresh) return;
  // The flag goes up before onRefresh is called, so a pull during the call is turned away too. It
  // drops when the returned future is done, so onRefresh must return one that finishes.
  _refreshing = true;
  QPointer<SectionList> self(this);
  Futures::whenDone(_onRefresh(), this, [self](QFuture<void>) {
    if (self) self->_refreshing = false;
  });
}

void SectionList::resizeEvent(QResizeEvent* event) {
  // isWideLayout is asked again on each resize, so the foot opens or closes as the window crosses
  // the limit.
  QScrollArea::resizeEvent(event);
  // Room at the foot on a narrow window, where a bar or button may stand over the last part.
  _foot->setFixedHeight(isWideLayout(this) ? 0 : 80);
}
