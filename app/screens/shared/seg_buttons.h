#pragma once
#include <QList>
#include <QPair>
#include <QVariant>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QPushButton;

// A row of segmented choice buttons over any kind of value: the selected one filled teal, the
// others white with a thin border. Every press reports its value, the selected one's included;
// the owner decides whether anything changes and sets the selection back.
class SegButtons : public QWidget {
  Q_OBJECT
public:
  using Options = QList<QPair<QVariant, QString>>;  // value, English label

  SegButtons(const Options& options, const QVariant& selected, std::function<void(const QVariant&)> onChanged,
             bool expand, int height, QWidget* parent = nullptr);

  void setOptions(const Options& options, const QVariant& selected);
  // How a label is shown in the language of the moment; tr by default.
  void setTranslate(std::function<QString(const QString&)> translate);
  void setSelected(const QVariant& selected);
  QVariant selected() const { return _selected; }
  QList<QPushButton*> buttons() const { return _buttons; }
  // The button of a value; none when no option has it.
  QPushButton* buttonFor(const QVariant& value) const;

protected:
  void changeEvent(QEvent* e) override;

private:
  void rebuild();
  void retranslate();
  Options _options;
  QVariant _selected;
  std::function<void(const QVariant&)> _onChanged;
  std::function<QString(const QString&)> _translate;
  bool _expand;
  int _height;
  QHBoxLayout* _row;
  QList<QPushButton*> _buttons;
};
