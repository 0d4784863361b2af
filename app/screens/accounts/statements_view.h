#pragma once
#include <QDate>
#include <QWidget>

#include "selling/date_range_choice.h"

class DateField;
class FilterChipsRow;
class KeyedBox;
class LiveView;
class RangeChips;

// Profit and loss for a period, the balance sheet or the trial balance as at a day, one at a
// time. Every account row opens that account's ledger.
class StatementsView : public QWidget {
  Q_OBJECT
public:
  explicit StatementsView(QWidget* parent = nullptr);
  QString statement() const { return _statement; }
  void setStatement(const QString& key);
  void setRange(const DateRangeChoice& range);
  QDate asAt() const { return _asAt; }
  void setAsAt(const QDate& day);
  void pickAsAt();
  LiveView* live() const;
  DateField* asAtField() const { return _asAtField; }
  RangeChips* rangeChips() const { return _rangeChips; }
  FilterChipsRow* chips() const { return _chips; }

private:
  void showLive();
  QWidget* build(const QVariant& data);
  QWidget* profitLoss(const QVariantMap& r);
  QWidget* balanceSheet(const QVariantMap& r);
  QWidget* trialBalance(const QVariantMap& r);
  QString _statement = QStringLiteral("pl");
  DateRangeChoice _range;
  QDate _asAt;
  FilterChipsRow* _chips;
  RangeChips* _rangeChips;
  QWidget* _asAtBox;
  DateField* _asAtField;
  KeyedBox* _box;
};
