#include "selling/bill_book.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "core/delays.h"
#include "data/app_db.h"
#include "data/repo/sales.h"
#include "data/repo/settings.h"
#include "selling/cart_model.h"
#include "services/session.h"

namespace {
QList<BillBook*>& liveBooks() {
  static QList<BillBook*> books;
  return books;
}

QFuture<void> done() { return QtFuture::makeReadyFuture(); }
}  // namespace

BillBook& BillBook::instance() {
  static BillBook* book = [] {
    auto* b = new BillBook(
        [] {
          return AppDb::run([] { return Repo::getSettings().value(Repo::openBillsSetting()); });
        },
        // A book of a shop that left the device meanwhile is not kept: the switch saved its bills
        // in the shop's backup and removed them with its records.
        [](const QString& text) { return AppDb::run([text] { Repo::saveOpenBills(text); }); },
        [] { return Session::instance().setting(QStringLiteral("shop_id")); },
        [](const QStringList& refs) { return AppDb::ask([refs] { return Repo::storedSales(refs); }); });
    // The bills leave as soon as another shop takes the device, not when the counter is next
    // shown: until then a quotation begun elsewhere would join them.
    QObject::connect(&Session::instance(), &Session::changed, b, &BillBook::checkShop);
    return b;
  }();
  return *book;
}

BillBook* BillBook::of(const CartModel* bill) {
  for (BillBook* b : liveBooks())
    if (b->contains(bill)) return b;
  return nullptr;
}

BillBook::BillBook(Loader loader, Saver saver, ShopId shopId, StoredSales storedSales, QObject* parent)
    : QObject(parent),
      _loader(std::move(loader)),
      _saver(std::move(saver)),
      _shopId(std::move(shopId)),
      _storedSales(std::move(storedSales)) {
  liveBooks().append(this);
  _timer.setSingleShot(true);
  _timer.setInterval(saveDelayMs);
  connect(&_timer, &QTimer::timeout, this, [this] { flush(); });
  _retry.setSingleShot(true);
  connect(&_retry, &QTimer::timeout, this, [this] { flush(); });
  if (QCoreApplication* app = QCoreApplication::instance())
    connect(app, &QCoreApplication::aboutToQuit, this, &BillBook::_flushAtQuit);
  auto first = std::make_shared<CartModel>();
  _listen(first);
  _bills.append(first);
}

BillBook::~BillBook() {
  liveBooks().removeAll(this);
  for (const BillPtr& b : std::as_const(_bills)) _unlisten(b);
}

int BillBook::indexOf(const CartModel* bill) const {
  for (int i = 0; i < _bills.size(); ++i)
    if (_bills[i].get() == bill) return i;
  return -1;
}

void BillBook::_listen(const BillPtr& bill) { connect(bill.get(), &CartModel::changed, this, &BillBook::_onBillChanged); }

void BillBook::_unlisten(const BillPtr& bill) { disconnect(bill.get(), nullptr, this, nullptr); }

void BillBook::_onBillChanged() {
  emit changed();
  _schedule();
}

int BillBook::_freeNumber() const {
  QSet<int> used;
  for (const BillPtr& b : _bills) used.insert(b->number());
  int n = 1;
  while (used.contains(n)) ++n;
  return n;
}

// --- loading -------------------------------------------------------------------------------

QFuture<void> BillBook::load() {
  if (_loadStarted) return _loadTask;
  _loadStarted = true;
  QFuture<QString> read;
  try {
    read = _loader();
  } catch (...) {
    read = QtFuture::makeExceptionalFuture<QString>(std::current_exception());
  }
  // An unreadable or failed read leaves the bills the book has: the load completes either way.
  // The kept bills are asked after before any of them is shown: a sale stored after the book was
  // last kept (the program ended between the two) must not come back as a bill to save again.
  _loadTask = read
                  .then(this,
                        [this](const QString& text) {
                          const QStringList refs = _keptRefs(text);
                          QFuture<QHash<QString, QString>> stored =
                              QtFuture::makeReadyFuture(QHash<QString, QString>());
                          if (!refs.isEmpty() && _storedSales) {
                            try {
                              stored = _storedSales(refs);
                            } catch (...) {
                              stored = QtFuture::makeExceptionalFuture<QHash<QString, QString>>(
                                  std::current_exception());
                            }
                          }
                          // Unanswered, the bills come back as they were kept: saved unchanged, a
                          // bill stored already is answered with its stored sale.
                          return stored
                              .then(this, [this, text](const QHash<QString, QString>& found) { _putBack(text, found); })
                              .onFailed(this, [this, text] { _putBack(text, {}); });
                        })
                  .unwrap()
                  .onFailed(this, [] {})
                  .then(this, [this] { _finishLoad(); });
  return _loadTask;
}

QStringList BillBook::_keptRefs(const QString& text) const {
  const Row stored = asMap(QJsonDocument::fromJson(text.trimmed().toUtf8()).toVariant());
  QStringList refs;
  if (asStr(stored.value(QStringLiteral("shop"))) != _shopId()) return refs;
  for (const QVariant& v : asList(stored.value(QStringLiteral("bills")))) {
    const QString ref = asStr(asMap(v).value(QStringLiteral("ref")));
    if (!ref.isEmpty()) refs << ref;
  }
  return refs;
}

void BillBook::_putBack(const QString& text, const QHash<QString, QString>& stored) {
  _ownShop();
  try {
    restore(text);
  } catch (...) {
  }
  const QList<BillPtr> bills = _bills;
  for (const BillPtr& b : bills) {
    const auto it = stored.constFind(b->ref());
    if (b->ref().isEmpty() || it == stored.constEnd()) continue;
    _closedAsSaved << it.value();
    _closedAtLoad = true;
    close(b.get());
  }
}

QStringList BillBook::takeClosedAsSaved() {
  QStringList out;
  out.swap(_closedAsSaved);
  return out;
}

void BillBook::_finishLoad() {
  if (!_shopSeen) _ownShop();
  _loaded = true;
  if (_quotePending) {
    _quotePending = false;
    startQuote();
  }
  emit changed();
  // A bill closed as saved leaves the kept book too, or the next start would close it again.
  if (_closedAtLoad) {
    _closedAtLoad = false;
    _schedule();
    return;
  }
  // A bill filled in before the load was put back beside the stored ones: keep it stored too.
  for (const BillPtr& b : std::as_const(_bills))
    if (!b->isBlank()) {
      _schedule();
      break;
    }
}

void BillBook::restore(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return;
  const Row stored = asMap(QJsonDocument::fromJson(trimmed.toUtf8()).toVariant());
  if (asStr(stored.value(QStringLiteral("shop"))) != _shopId()) return;
  QList<BillPtr> read;
  QSet<QString> ids;
  for (const QVariant& v : asList(stored.value(QStringLiteral("bills")))) {
    BillPtr b = CartModel::fromJson(asMap(v));
    // Tabs are told apart by id: a repeated id is the same bill written twice.
    if (ids.contains(b->id())) continue;
    ids.insert(b->id());
    read.append(b);
  }
  if (read.isEmpty()) return;

  QList<BillPtr> aside;
  for (const BillPtr& b : std::as_const(_bills)) {
    if (!b->isBlank()) aside.append(b);
    _unlisten(b);
  }
  _bills.clear();
  for (const BillPtr& b : read.mid(0, maxBills)) {
    _listen(b);
    _bills.append(b);
  }
  _index = int(std::clamp<qint64>(asInt(stored.value(QStringLiteral("index"))), 0, _bills.size() - 1));
  for (const BillPtr& b : std::as_const(aside)) {
    if (_bills.size() >= maxBills) break;
    b->setNumber(_freeNumber());
    _listen(b);
    _bills.append(b);
    _index = int(_bills.size()) - 1;
  }
  emit changed();
}

QString BillBook::encode() const {
  QVariantList bills;
  for (const BillPtr& b : _bills) bills << b->toJson();
  // Kept under the shop the bills were made for, which may have left the device since.
  const QVariantMap book{{QStringLiteral("shop"), _shopSeen ? _lastShop : _shopId()},
                         {QStringLiteral("index"), _index},
                         {QStringLiteral("bills"), bills}};
  return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(book)).toJson(QJsonDocument::Compact));
}

// --- saving --------------------------------------------------------------------------------

void BillBook::_schedule() {
  if (_loaded) _timer.start(Delays::scaled(saveDelayMs));
}

QFuture<void> BillBook::flush() {
  _timer.stop();
  if (!_loaded) return done();
  if (_writing) {
    // An older state is being written: the newest one follows it, never the other way round.
    if (!_next) {
      _next = std::make_shared<QPromise<void>>();
      _next->start();
    }
    return _next->future();
  }
  return _write();
}

QFuture<void> BillBook::_write() {
  _writing = true;
  try {
    _inFlight = _saver(encode());
  } catch (...) {
    _inFlight = QtFuture::makeExceptionalFuture(std::current_exception());
  }
  auto written = std::make_shared<QPromise<void>>();
  written->start();
  // A failed write is said and tried again: until one lands, the bills are only on screen.
  _inFlight
      .then(this,
            [this, written] {
              _wrote({});
              written->finish();
              _afterWrite();
            })
      .onFailed(this,
                [this, written](const ApiException& e) {
                  _wrote(e);
                  written->finish();
                  _afterWrite();
                })
      .onFailed(this,
                [this, written](const std::exception& e) {
                  _wrote(ApiException(QString::fromUtf8(e.what())));
                  written->finish();
                  _afterWrite();
                })
      .onFailed(this, [this, written] {
        _wrote(ApiException(QStringLiteral("The data file could not be written.")));
        written->finish();
        _afterWrite();
      });
  return written->future();
}

void BillBook::_wrote(std::optional<ApiException> failure) {
  if (!failure) {
    _retry.stop();
    if (!_unsaved) return;
    _unsaved.reset();
    emit unsavedChanged();
    return;
  }
  const bool news = !_unsaved || _unsaved->code() != failure->code() || _unsaved->message() != failure->message();
  _unsaved = std::move(failure);
  // Space freed on the disk is not announced: the book is tried again until it lands.
  _retry.start(Delays::scaled(retryDelayMs));
  if (news) emit unsavedChanged();
}

void BillBook::_afterWrite() {
  _writing = false;
  if (!_next) return;
  auto waiting = std::move(_next);
  _write().then([waiting] { waiting->finish(); });
}

void BillBook::_flushAtQuit() {
  if (!_loaded) return;
  const bool pending = _timer.isActive() || _next || _unsaved;
  _timer.stop();
  _retry.stop();
  // The event loop has ended: wait on the database worker directly, oldest write first.
  if (_writing) {
    try {
      _inFlight.waitForFinished();
    } catch (...) {
    }
  }
  if (!pending) return;
  try {
    _saver(encode()).waitForFinished();
  } catch (...) {
  }
  if (_next) {
    _next->finish();
    _next.reset();
  }
}

// --- the bills -----------------------------------------------------------------------------

BillPtr BillBook::open(bool quote) {
  if (_bills.size() >= maxBills) return {};
  auto b = std::make_shared<CartModel>(QString(), _freeNumber());
  b->setQuote(quote);
  _listen(b);
  _bills.append(b);
  _index = int(_bills.size()) - 1;
  emit changed();
  _schedule();
  return b;
}

void BillBook::close(const CartModel* bill) {
  const int i = indexOf(bill);
  if (i < 0) return;
  if (_bills.size() == 1) {
    // The book hears of it through the bill's own change.
    _bills[i]->setNumber(1);
    _bills[i]->clear();
    return;
  }
  _unlisten(_bills[i]);
  _bills.removeAt(i);
  if (i < _index || _index >= _bills.size()) _index = std::clamp(_index - 1, 0, int(_bills.size()) - 1);
  emit changed();
  _schedule();
}

void BillBook::select(int i) {
  if (i < 0 || i >= _bills.size() || i == _index) return;
  _index = i;
  emit changed();
  _schedule();
}

void BillBook::step(int delta) {
  const int n = int(_bills.size());
  if (n < 2) return;
  select(((_index + delta) % n + n) % n);
}

void BillBook::startQuote() {
  if (!_loaded) {
    _quotePending = true;
    return;
  }
  if (current()->isBlank()) {
    current()->setQuote(true);
    return;
  }
  if (open(true)) return;
  if (current()->isEmpty()) current()->setQuote(true);
}

void BillBook::_ownShop() {
  _shopSeen = true;
  _lastShop = _shopId();
}

void BillBook::checkShop() {
  if (!_loaded) return;
  const QString shop = _shopId();
  if (_shopSeen && shop == _lastShop) return;
  _shopSeen = true;
  _lastShop = shop;
  // A lone blank bill is what the new shop starts with anyway: nothing to drop or keep.
  if (_bills.size() == 1 && _bills.first()->isBlank() && _bills.first()->number() == 1) return;
  for (const BillPtr& b : std::as_const(_bills)) _unlisten(b);
  auto fresh = std::make_shared<CartModel>();
  _listen(fresh);
  _bills = {fresh};
  _index = 0;
  emit changed();
  _schedule();
}

void BillBook::updateStock(const QHash<QString, double>& stock, const QHash<QString, QList<CartBatch>>& batches) {
  const QList<BillPtr> copy = _bills;
  for (const BillPtr& b : copy) b->updateStock(stock, batches);
}
