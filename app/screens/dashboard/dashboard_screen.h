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
class QVBoxLayout;
class WideWatch;

// The home page of the signed-in shell: today's sales, the last 7 or 30 days against the days
// before, udhaar, stock alerts and counts, the sales chart, best sellers and the latest sales,
// with quick actions, each part only for users whose rights allow it. One request ("/dashboard")
// feeds two arrangements: narrow (a column with its own top bar) and desktop (from 900 px). A
// resize across 900 px lays the shown reply out again without a new request. Every data change
// reloads the figures quietly, also while another tab is in front.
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
  // A new period: the figures load again with the spinner.
  void _setDays(int n);
  void onDataChanged();

  // The page of one sale; the sales screens install theirs. Until then a page shows the sale's
  // receipt from "/sales/<uid>".
  using SalePage = std::function<QWidget*(const QString& uid)>;
  static void setSalePage(SalePage make);
  static void openSale(QWidget* from, const QString& uid, const QString& ref);

protected:
  void changeEvent(QEvent* e) override;

private:
  void buildTopBar();
  void retranslate();
  void makeView();

  int _days = 7;
  QVBoxLayout* _col;
  QWidget* _topBar = nullptr;
  AsyncView* _view = nullptr;
  WideWatch* _watch;
  std::unique_ptr<DataBusReload> _reload;
};

// The shown reply in the arrangement of the window's width; built again on a resize across
// 900 px and on a language switch.
class DashboardBody : public QWidget {
  Q_OBJECT
public:
  DashboardBody(DashboardScreen* screen, const Row& reply, QWidget* parent = nullptr);
  bool wideArrangement() const { return _wide; }
  QWidget* content() const { return _content; }
  const Row& reply() const { return _reply; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void rebuild(bool wide);
  QWidget* _narrow();
  QWidget* _desktop();
  QPointer<DashboardScreen> _screen;
  Row _reply;
  bool _wide = false;
  bool _pending = false;
  QVBoxLayout* _col;
  QWidget* _content = nullptr;
  WideWatch* _watch;
};
