#pragma once
#include <QList>
#include <QScrollArea>
#include <functional>

class QVBoxLayout;
class LocalNote;

// The scrolling body of a section of the books: the local-data note first, then the section's
// parts in one column held to the kit's width limit, with room at the foot on a narrow window.
// Pulled down from its top as every list of the program is (PullRefresh), it runs onRefresh; a
// pull while one runs is ignored.
class SectionList : public QScrollArea {
  Q_OBJECT
public:
  SectionList(const QList<QWidget*>& children, std::function<QFuture<void>()> onRefresh, QWidget* parent = nullptr);
  LocalNote* note() const { return _note; }
  // Runs onRefresh unless one is running.
  void refresh();
  bool refreshing() const { return _refreshing; }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  std::function<QFuture<void>()> _onRefresh;
  bool _refreshing = false;
  LocalNote* _note;
  QWidget* _foot;
};
