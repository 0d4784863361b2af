#pragma once
#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLabel;
class QPushButton;

// Picks one expiry day on a calendar that offers only the days from `first` to `last`.
class ExpiryDateDialog : public QDialog {
  Q_OBJECT
public:
  ExpiryDateDialog(const QDate& first, const QDate& last, const QDate& start, QWidget* parent);

  QDate date() const;
  QCalendarWidget* calendar() const { return _calendar; }
  QPushButton* okButton() const { return _ok; }

protected:
  void changeEvent(QEvent* event) override;

private:
  void retranslate();
  QLabel* _title;
  QCalendarWidget* _calendar;
  QPushButton* _cancel;
  QPushButton* _ok;
};
