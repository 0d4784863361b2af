#pragma once
#include <QDate>
#include <QDialog>
#include <QFuture>
#include <optional>

class QCalendarWidget;
class QLabel;
class QPushButton;

// Picks one day on a calendar that offers only the days from `first` to `last`. A start outside
// that span opens on the nearest day inside it.
class DayPickerDialog : public QDialog {
  Q_OBJECT
public:
  DayPickerDialog(const QDate& first, const QDate& last, const QDate& start, const QString& title, QWidget* parent);

  QDate date() const;
  QCalendarWidget* calendar() const { return _calendar; }
  QPushButton* okButton() const { return _ok; }

protected:
  void changeEvent(QEvent* event) override;

private:
  void retranslate();
  QString _titleSrc;
  QLabel* _title;
  QCalendarWidget* _calendar;
  QPushButton* _cancel;
  QPushButton* _ok;
};

// Opens the picker over the window of `context`; the picked day, or none when the user backs out.
QFuture<std::optional<QDate>> pickDay(QWidget* context, const QDate& first, const QDate& last, const QDate& start,
                                      const QString& title = QStringLiteral("Choose a date"));
