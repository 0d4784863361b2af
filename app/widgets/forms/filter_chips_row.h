#pragma once
#include <QList>
#include <QPair>
#include <QScrollArea>
#include <functional>

class QPushButton;

// A row of choice chips, one per option in the given order, the one whose key is `selected`
// marked. A press reports its chip's key (the marked one too); the owner keeps the choice and
// marks it with setSelected. Chips that do not fit the row's width start a new line.
class FilterChipsRow : public QScrollArea {
  Q_OBJECT
public:
  // Key and (untranslated) label of each chip.
  using Options = QList<QPair<QString, QString>>;
  using OnChanged = std::function<void(const QString& key)>;

  FilterChipsRow(const Options& options, const QString& selected, OnChanged onChanged, QWidget* parent = nullptr);

  void setSelected(const QString& key);
  // New labels for the same keys (a label that names a setting).
  void setOptions(const Options& options);
  QString selected() const { return _selected; }
  QList<QPushButton*> chips() const { return _chips; }

protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void refresh();
  void fitRow();
  Options _options;
  QString _selected;
  OnChanged _onChanged;
  QList<QPushButton*> _chips;
};
