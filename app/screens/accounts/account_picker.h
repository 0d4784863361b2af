#pragma once
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class FieldBox;

// The account drop-down of the voucher dialog: the listed accounts grouped under a heading per
// type (ASSETS, ...) when they are of more than one type, each as its code and name, or its name
// alone when all are of one type. Headings carry negative values, so they never equal an id.
class AccountPicker : public QWidget {
  Q_OBJECT
public:
  using OnChanged = std::function<void(std::optional<qint64> id)>;
  AccountPicker(const QString& label, QWidget* parent = nullptr);

  // Sets everything the drop-down shows; it is filled afresh only when the label, the selected
  // id as shown or the number of accounts changed.
  void set(const QString& label, std::optional<qint64> selected, const QVariantList& accounts, bool enabled,
           const QString& error);
  void setOnChanged(OnChanged onChanged) { _onChanged = std::move(onChanged); }
  // The id shown, or none when the hint shows.
  std::optional<qint64> shown() const;
  QComboBox* combo() const { return _combo; }
  FieldBox* box() const { return _box; }
  // Value of the heading of a type: -1 for asset to -5 for expense.
  static int headingValue(const QString& type);

protected:
  void changeEvent(QEvent* event) override;

private:
  void fill();
  QString _label;
  std::optional<qint64> _selected;
  QVariantList _accounts;
  OnChanged _onChanged;
  bool _filling = false;
  QComboBox* _combo;
  FieldBox* _box;
};
