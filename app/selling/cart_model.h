#pragma once
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <memory>

#include "core/values.h"
#include "selling/cart_line.h"

// One open bill at the counter: a sale or a quotation being put together. Every change checks
// the stock the bill may take, answers a message for the user when it refuses or shortens the
// request (an empty text otherwise), forgets the retry reference and emits changed().
// User-interface thread only.
class CartModel : public QObject {
  Q_OBJECT
public:
  // An empty id gives a new uid.
  explicit CartModel(const QString& id = QString(), int number = 1, QObject* parent = nullptr);

  // --- fields -----------------------------------------------------------------------------
  QString id() const { return _id; }
  int number() const { return _number; }
  void setNumber(int n) { _number = n; }
  const QList<CartLine>& lines() const { return _lines; }
  QString customerUid() const { return _customerUid; }  // empty for a walk-in customer
  QString customerName() const { return _customerName; }
  QString customerPhone() const { return _customerPhone; }
  double customerBalance() const { return _customerBalance; }
  double discount() const { return _discount; }
  bool discountPercent() const { return _discountPercent; }
  QString pay() const { return _pay; }  // "full", "partial" or "udhaar"
  QString method() const { return _method; }
  QString account() const { return _account; }
  QString paid() const { return _paid; }  // the amount paid now, as typed
  QString note() const { return _note; }
  bool quote() const { return _quote; }
  // The uid kept for saving this bill as a sale; empty until the first attempt, forgotten on
  // every change of the bill.
  QString ref() const { return _ref; }
  // The kept reference, made now when there is none.
  QString saleRef();

  // --- reading ----------------------------------------------------------------------------
  bool isEmpty() const { return _lines.isEmpty(); }
  // Nothing a cashier typed or added; pay, method, account, paid text and quote do not count.
  bool isBlank() const;
  QString label() const;
  // The quantity of the lines whose medicine uid or key is `key`.
  double qtyOf(const QString& key) const;
  // The same medicine's quantity counted in the level it is sold in: the smallest line size
  // among its lines when that counts it whole (one strip of 10 is 1), else smallest units.
  double countOf(const QString& uid) const;
  static QString unitsText(const CartLine& line, double qty);

  // --- the batch split and totals (computed afresh from the lines on every call) ------------
  double lineTotal(const CartLine& line) const;
  // What the line asks beyond its chosen batch; 0 without a chosen (offered) batch.
  double overflow(const CartLine& line) const;
  double subtotal() const;
  double discountAmount() const;
  double tax(double taxPercent) const;
  double total(double taxPercent) const;
  // The total, when every figure it is worked out of was taken: none while the discount typed is
  // refused or is more than the bill (more than 100 %, or an amount above the subtotal).
  std::optional<double> knownTotal(double taxPercent) const;
  bool discountRefused() const { return _discountRefused; }
  // The discount asks more than the bill has: a percent above 100, an amount above the subtotal.
  bool discountBeyondBill() const;

  // One part of a line's split: a quantity counted at a price per smallest unit.
  struct Part {
    double qty = 0;
    double price = 0;
  };
  struct Split {
    int packSize = 1;
    QList<Part> parts;
    double chosenQty = 0;
    double total() const;
  };
  // The split of every line, in bill order: each line takes from its chosen batch first, then
  // from the other offered batches in sell order, after what the lines above took.
  QList<Split> splits() const;

  // --- changing ---------------------------------------------------------------------------
  // One more item of a sell-list medicine at its starting sell level (one unit when that level
  // would exceed the stock), or of the existing line's level.
  QString add(const Row& product);
  // One more item of the given level size (a scanned barcode's level); never falls back.
  QString addLevel(const Row& product, int size);
  QString setQty(const QString& key, double qty);
  void setPrice(const QString& key, double price);
  QString setLevel(const QString& key, int size);
  void setBatch(const QString& key, const QString& batchUid);
  QString addFromBatch(const QString& key, const QString& batchUid);
  void remove(const QString& key);
  void clearItems();
  void setCustomer(const QString& uid = QString(), const QString& name = QString(), const QString& phone = QString(),
                   double balance = 0);
  // Only while no saved customer is chosen.
  void setWalkIn(const QString& name, const QString& phone);
  void setPayMode(const QString& mode);
  // No value: the discount typed is refused; it takes nothing off and the total is not known
  // until it is mended.
  void setDiscount(bool percent, std::optional<double> value);
  void setMethod(const QString& method);
  void setAccount(const QString& code);
  void setPaidText(const QString& text);
  void setNote(const QString& text);
  // Keeps the retry reference: the same bill saved either way is the same bill.
  void setQuote(bool quote);
  // Sets every line priced by hand back to its list price (for a user who may not give a
  // price) and keeps their keys for pricesSetBack(); false when no line was.
  bool setPricesBack();
  // The names of the lines still on the bill whose hand-given price setPricesBack() undid.
  QStringList pricesSetBack() const;
  // Takes the discount off (for a user who may not give one) and keeps what it took off for
  // discountSetBack(); false when the bill had none.
  bool setDiscountBack();
  // What setDiscountBack() took off; 0 when nothing was, or a discount was set since.
  double discountSetBack() const { return _discountBack; }
  // Makes the bill paid in full (for a user who may not sell on udhaar) and keeps that it did
  // for paySetBack(); false when it was paid in full.
  bool setPayBack();
  bool paySetBack() const { return _payBack; }
  // New id, no lines, every field at its default; the number stays.
  void clear();
  // A fresh read of the sell list: stock and offered batches by medicine uid. Keeps ref.
  void updateStock(const QHash<QString, double>& stock, const QHash<QString, QList<CartBatch>>& batches);

  // --- stored form ------------------------------------------------------------------------
  Row toJson() const;
  // Tolerant of every missing or mistyped value; drops lines without uid or quantity and lines
  // whose key is already taken.
  static std::unique_ptr<CartModel> fromJson(const Row& json);

signals:
  void changed();

private:
  void _changed();
  int _find(const QString& key) const;
  double _others(int index) const;
  QString _stockMessage(const CartLine& line) const;
  QString _addOne(const Row& product, int size, bool fromSellLevel);

  QString _id;
  int _number = 1;
  QList<CartLine> _lines;
  QString _customerUid;
  QString _customerName;
  QString _customerPhone;
  double _customerBalance = 0;
  double _discount = 0;
  bool _discountPercent = false;
  QString _pay = QStringLiteral("full");
  QString _method = QStringLiteral("cash");
  QString _account;
  QString _paid;
  QString _note;
  bool _quote = false;
  QString _ref;
  QStringList _setBack;  // line keys; not stored with the open bills
  double _discountBack = 0;  // nor these
  bool _payBack = false;
  bool _discountRefused = false;  // the field's words stand for it
};
