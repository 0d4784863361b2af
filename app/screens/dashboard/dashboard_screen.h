#pragma once
#include <QFuture>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/values.h"

class AsyncView;
class DataBusReload;
class QTimer;
class QVBoxLayout;
class WideWatch;

// The home page of the signed-in shell: today's sales, the last 7 or 30 days against the days
// before, udhaar, stock alerts and counts, the sales chart, best sellers and the latest sales,
// with quick actions, each part only for users whose rights allow it. One request ("/dashboard")
// feeds two arrangements: narrow (a column with its own top bar) and desktop (from 900 px). A
// resize across 900 px lays the shown reply out again without a new request. A data change
// reloads the figures quietly; while another tab is in front, the changes meanwhile are loaded
// once when the dashboard is shown again.
class DashboardScreen : public QWidget {
  Q_OBJECT
public:
  explicit DashboardScreen(QWidget* parent = nullptr);
  ~DashboardScreen() override;

  int days() const { return _days; }
  AsyncView* view() const { return _view; }
  QWidget* topBar() const { return _topBar; }
  // The arrangement now shown, or none before the first reply.
  QWidget* body() const;

  QFuture<QVariant> _load();
  // A new period: the figures load again while the page stands with a busy sign.
  void _setDays(int n);
  void onDataChanged();

  // Pushes the page of one sale over the dashboard.
  static void openSale(QWidget* from, const QString& uid);

protected:
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  void buildTopBar();
  void retranslate();
  void makeView();

  int _days = 7;
  int _keepScroll = 0;  // the scroll position a change of period brings to the new page
  bool _changedWhileHidden = false;
  QVBoxLayout* _col;
  QWidget* _topBar = nullptr;
  AsyncView* _view = nullptr;
  WideWatch* _watch;
  std::unique_ptr<DataBusReload> _reload;
};

// The shown reply in the arrangement of the window's width. Each arrangement is built when
// first shown and kept; a resize across 900 px shows the other one, a newer reply fills the
// same widgets while the shape (rights, sections, rows) stays, and a language switch builds
// them again.
class DashboardBody : public QWidget {
  Q_OBJECT
public:
  DashboardBody(DashboardScreen* screen, const Row& reply, QWidget* parent = nullptr);
  // Shows a newer reply.
  void setReply(const Row& reply);
  bool wideArrangement() const { return _wide; }
  QWidget* content() const { return _arr[_wide ? 1 : 0].content; }
  const Row& reply() const { return _reply; }

protected:
  void changeEvent(QEvent* e) override;

private:
  // Puts one reply's texts and figures in widgets an arrangement built.
  using Fill = std::function<void(const Row& reply)>;
  struct Arrangement {
    QPointer<QWidget> content;
    QString shape;
    QList<Fill> fills;
    bool stale = false;
    // Its parts below the window's height, made in the turns after it shows.
    QList<std::function<void()>> later;
  };
  void arrange(bool wide);
  void drop(Arrangement& a);
  QString shapeOf(bool wide) const;
  QWidget* alertSlot(bool compact, QList<Fill>& fills);
  void openRecent(int i);
  QWidget* _narrow(Arrangement& a);
  QWidget* _desktop(Arrangement& a);
  // Adds a part to an arrangement's column: at once while the column stands less tall than the
  // window, else in a later turn, filled from the reply as it is made.
  void part(Arrangement& a, QVBoxLayout* col, std::function<void()> make);
  // Makes the widgets of `page` in a later turn.
  void later(Arrangement& a, QWidget* page, std::function<void()> make);
  void makeSome();
  QPointer<DashboardScreen> _screen;
  Row _reply;
  bool _wide = false;
  bool _pending = false;
  QVBoxLayout* _col;
  Arrangement _arr[2];
  WideWatch* _watch;
  QTimer* _more = nullptr;
};
