#pragma once
#include <QFuture>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "core/api_exception.h"
#include "selling/cart_line.h"

class CartModel;
using BillPtr = std::shared_ptr<CartModel>;

// The bills open at the counter: one to ten, one of them current. The whole book is kept in the
// setting "pos_bills", under the shop the bills were made for, 400 ms after the last change, and
// read back once per run, only when it was kept for the same shop; they are dropped when another
// shop takes the device. Writes land in order: one at a time, and a save asked for during a
// write writes the newest state after it; a save still waiting at quit is written before the
// program ends. A write that fails (a full disk) is never dropped: the book says so at once, the
// bills stay as they are, and the whole book is written again with the next change and every few
// seconds until a write lands. A bill read back whose retry reference is already a stored sale
// was saved before the program ended, after the book was last kept: it is closed, never offered
// for saving again. User-interface thread only.
class BillBook : public QObject {
  Q_OBJECT
public:
  static constexpr int maxBills = 10;
  static constexpr int saveDelayMs = 400;
  // Between the tries of a book whose last write failed.
  static constexpr int retryDelayMs = 5000;

  // Reads the stored text afresh (null when there is none).
  using Loader = std::function<QFuture<QString>()>;
  // Writes the stored text.
  using Saver = std::function<QFuture<void>(const QString&)>;
  // The shop this device belongs to now; empty when none.
  using ShopId = std::function<QString()>;
  // Of the given retry references, those already stored as sales, each with its number text.
  using StoredSales = std::function<QFuture<QHash<QString, QString>>(const QStringList& refs)>;

  // The shared book, reading and writing the settings table for the signed-in shop.
  static BillBook& instance();
  // The live book that holds this bill; none when it is in no book.
  static BillBook* of(const CartModel* bill);
  BillBook(Loader loader, Saver saver, ShopId shopId, StoredSales storedSales = {}, QObject* parent = nullptr);
  ~BillBook() override;

  // The one load of the run; later calls answer the same task, finished or not.
  QFuture<void> load();
  bool loaded() const { return _loaded; }

  QList<BillPtr> bills() const { return _bills; }
  int index() const { return _index; }
  BillPtr current() const { return _bills.at(_index); }
  bool contains(const CartModel* bill) const { return indexOf(bill) >= 0; }
  int indexOf(const CartModel* bill) const;

  // A new bill at the end, made current; none when ten are open.
  BillPtr open(bool quote = false);
  // After a save or when its tab is closed: the only bill is emptied and numbered 1, any other
  // leaves the book.
  void close(const CartModel* bill);
  void select(int i);
  // To the next or previous bill, wrapping around.
  void step(int delta);
  // The current bill when blank, else a new one, becomes a quotation; waits for the load.
  void startQuote();
  // Drops every bill when the shop changed since the bills were read or last checked.
  void checkShop();
  void updateStock(const QHash<QString, double>& stock, const QHash<QString, QList<CartBatch>>& batches);

  // Puts the stored bills in (keeping bills filled in meanwhile); nothing is saved by it.
  void restore(const QString& text);
  // The number texts of the sales whose bills the load closed because they were already stored;
  // each is given once.
  QStringList takeClosedAsSaved();
  QString encode() const;
  // Saves now (after a write already running); completes when the state asked for is stored.
  QFuture<void> flush();
  // A save is waiting for its timer or a write is running.
  bool savePending() const { return _timer.isActive() || _writing || _next; }
  // Why the last write of the book failed; none once a write has landed. While there is one, the
  // bills are only on screen.
  const std::optional<ApiException>& unsaved() const { return _unsaved; }

signals:
  // The list, the current bill or any bill changed.
  void changed();
  // A write failed where the last one had landed, failed for another reason, or landed again.
  void unsavedChanged();

private:
  void _listen(const BillPtr& bill);
  void _unlisten(const BillPtr& bill);
  int _freeNumber() const;
  void _schedule();
  void _finishLoad();
  // The bills are the shop's that the device holds now.
  void _ownShop();
  // Restores text, then closes the bills whose reference is among the stored sales.
  void _putBack(const QString& text, const QHash<QString, QString>& stored);
  // The retry references of the bills kept in text for this shop.
  QStringList _keptRefs(const QString& text) const;
  QFuture<void> _write();
  void _afterWrite();
  void _wrote(std::optional<ApiException> failure);
  void _flushAtQuit();
  void _onBillChanged();

  Loader _loader;
  Saver _saver;
  ShopId _shopId;
  StoredSales _storedSales;
  QStringList _closedAsSaved;
  bool _closedAtLoad = false;
  QList<BillPtr> _bills;
  int _index = 0;
  bool _loaded = false;
  bool _loadStarted = false;
  bool _quotePending = false;
  bool _shopSeen = false;
  QString _lastShop;
  QFuture<void> _loadTask;
  QTimer _timer;
  QTimer _retry;
  std::optional<ApiException> _unsaved;
  // The write on the database now, and whether a newer state waits for it to end.
  QFuture<void> _inFlight;
  bool _writing = false;
  std::shared_ptr<QPromise<void>> _next;
};
