#pragma once
#include <QFuture>
#include <optional>

#include "core/values.h"
#include "widgets/forms/number_input.h"
#include "widgets/layout/app_card.h"

class BusyButton;
class FieldBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;

// The shop-wide default low-stock level of medicines, applied to the medicines still on the old
// default or to all. An offline shop changes its medicines here; an online shop asks the online
// service, stores the new default and syncs to bring the changed medicines.
class LowStockLevel : public AppCard {
  Q_OBJECT
public:
  explicit LowStockLevel(QWidget* parent = nullptr);

  const std::optional<Row>& info() const { return _info; }
  QString scope() const { return _scope; }
  bool busy() const { return _busy; }
  QLineEdit* levelEdit() const { return _level; }
  FieldBox* levelBox() const { return _levelBox; }
  QLabel* countsLine() const { return _counts; }
  QRadioButton* defaultChoice() const { return _onDefault; }
  QRadioButton* allChoice() const { return _all; }
  BusyButton* saveButton() const { return _save; }
  QLabel* rightNote() const { return _rightNote; }
  QProgressBar* loadingBar() const { return _loading; }

  // Reads the counts; completes when they are shown (or the read failed).
  QFuture<void> _load();

protected:
  void changeEvent(QEvent* e) override;

private:
  void refresh();
  void _save_();
  std::optional<qint64> typedLevel() const;
  // A level is a whole number from 0 to 100000.
  static NumberRule levelRule();
  std::optional<Row> _info;
  QString _scope = QStringLiteral("default");
  bool _busy = false;
  QProgressBar* _loading;
  QWidget* _content;
  QLabel* _lead;
  QLineEdit* _level;
  FieldBox* _levelBox;
  QLabel* _counts;
  QWidget* _choices;
  QRadioButton* _onDefault;
  QRadioButton* _all;
  BusyButton* _save;
  QLabel* _rightNote;
};
