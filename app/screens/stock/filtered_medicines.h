#pragma once
#include <QString>
#include <QWidget>

// A medicines page of the alerts: the page bar with its title over the medicines list filtered to
// "out" or "low".
class FilteredMedicines : public QWidget {
  Q_OBJECT
public:
  FilteredMedicines(const QString& filter, const QString& title, QWidget* parent = nullptr);
  QString filter() const { return _filter; }
  QString title() const { return _title; }

private:
  QString _filter, _title;
};
