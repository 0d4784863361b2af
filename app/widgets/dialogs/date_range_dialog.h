#pragma once
#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLabel;
class QPushButton;

// Picks a range of days between `first` and `last` (both included) on one calendar: the first
// press marks the start, the next the end (the two put in order), a third starts again. OK
// waits until both ends are marked. One calendar fits the narrowest window.
class DateRangeDialog : public QDialog {
  Q_OBJECT
public:
  // Without an initial range (invalid from/to) nothing is marked and the calendar shows `last`.
  DateRangeDialog(const QDate& first, const QDate& last, const QDate& from, const QDate& to, QWidget* parent);

  QDate from() const { return _fromDate; }
  QDate to() const { return _toDate; }
  // What a press on the calendar does.
  void pick(const QDate& day);
  QCalendarWidget* calendar() const { return _calendar; }
  QPushButton* okButton() const { return _ok; }

protected:
  void changeEvent(QEvent* event) override;

private:
  void retranslate();
  void mark();
  QLabel* _title;
  QLabel* _fromLabel;
  QLabel* _toLabel;
  QCalendarWidget* _calendar;
  QPushButton* _cancel;
  QPushButton* _ok;
  QDate _fromDate;
  QDate _toDate;
};
