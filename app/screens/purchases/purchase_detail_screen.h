#pragma once
#include <QFuture>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/values.h"

class AsyncView;
class BackBar;
class DataBusReload;
class QPushButton;

// One saved purchase: its number, date, supplier, invoice number and note, its total, what was
// paid and what is still owed, and its lines with quantity, cost, selling price, batch and
// expiry. A line opens its medicine; a user with the right deletes the purchase (its stock goes
// out again, which the shop refuses once some of it was sold or adjusted). It follows every
// change of the shop's data until the moment its own deletion is asked for.
class PurchaseDetailScreen : public QWidget {
  Q_OBJECT
public:
  // load: where the purchase comes from, GET "/purchases/" + uid unless given.
  explicit PurchaseDetailScreen(const QString& uid, std::function<QFuture<QVariant>()> load = {},
                                QWidget* parent = nullptr);
  ~PurchaseDetailScreen() override;

  QString uid() const { return _uid; }
  AsyncView* view() const { return _view; }
  bool deleting() const { return _deleting; }
  QPushButton* deleteButton() const { return _deleteButton; }
  // The label-value lines of the header card, in order, with the labels untranslated.
  QList<QPair<QString, QString>> infoRows() const;
  // The description of each line's card, in order.
  QStringList lineTexts() const;

  // Asks, then deletes the purchase; completes when that is over (answered, refused or called off).
  QFuture<void> remove();

  // The cost part of a line's description (Fmt::levelLine): "100 Tablet x Rs 2.50",
  // "3 Box x Rs 250", "2 Box + 5 Strip, 250 Tablet x Rs 2.50".
  static QString itemCostText(const Row& line, const QString& currency);
  // The selling part: "sell Rs 3.20", "sell Rs 300 per Box".
  static QString itemSellText(const Row& line, const QString& currency);
  // The whole description: cost, selling, "Batch B12" and "Exp 05 Mar 2026" joined by " · ".
  static QString itemText(const Row& line, const QString& currency);

signals:
  // The purchase was deleted here; the page is closing.
  void deleted();

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void changeEvent(QEvent* e) override;

private:
  QWidget* build(const QVariant& value);

  QString _uid;
  BackBar* _bar;
  AsyncView* _view;
  std::unique_ptr<DataBusReload> _reload;
  QPointer<QPushButton> _deleteButton;
  bool _deleting = false;
  bool _deleteRunning = false;
};
