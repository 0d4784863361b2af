#pragma once
#include <QWidget>

#include "core/pack_level.h"
#include "core/values.h"
#include "widgets/forms/number_input.h"

class FieldBox;
class PackingCard;
class QLineEdit;

// The sale price and cost of the medicine form. The price is typed per the level it is sold in
// and the cost per the level it is bought in; the line under each tells what that comes to in the
// other levels. Switching the sell or buy level keeps the amount per smallest unit and writes it
// out again in the new level; so does a change of packing that moves the field to another level.
class PriceRow : public QWidget {
  Q_OBJECT
public:
  // medicine: the stored row (empty for a new medicine); showCost: the cost field is shown.
  PriceRow(const Row& medicine, PackingCard* packing, bool showCost, QWidget* parent = nullptr);

  // Text of an amount for a price or cost field: at most 2 decimals when it lies within 0.001 of
  // such a value, else up to 4.
  static QString rate(double x);

  double unitPrice() const;
  double unitCost() const;
  bool showCost() const { return _showCost; }
  void setSell(const QString& key);
  void setBuy(const QString& key);
  // The price's and the cost's rules, told under their fields; true when both pass.
  bool check();
  // A sale price is required; neither figure takes a minus or goes above the service's limit.
  static NumberRule priceRule();
  static NumberRule costRule();
  // The line under a field: the amount in the other levels.
  QString otherRates(const QLineEdit* field, const PackLevel& level) const;

  QLineEdit* priceEdit() const { return _price; }
  QLineEdit* costEdit() const { return _cost; }
  FieldBox* priceBox() const { return _priceBox; }
  FieldBox* costBox() const { return _costBox; }

signals:
  void changed();

protected:
  void changeEvent(QEvent* e) override;

private:
  // An amount as the user last gave it: the number, the level it was given in and that level's
  // size. It keeps that meaning while the levels change: shown as given while its level is the
  // field's level, else converted through the smallest unit.
  struct Given {
    double amount = 0;
    QString key;
    int size = 1;
  };
  void refresh();
  void keep(Given& given, const QLineEdit* field, const PackLevel& level);
  void follow(Given& given, QLineEdit* field, const PackLevel& level);
  Given _givenPrice, _givenCost;
  PackingCard* _packing;
  bool _showCost;
  QLineEdit* _price;
  QLineEdit* _cost;
  FieldBox* _priceBox;
  FieldBox* _costBox;
};
