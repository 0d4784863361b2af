#pragma once
#include <QFrame>
#include <functional>

class QLabel;

// One of a few cards that choose a value (a working mode, a staff role): an icon or a radio mark,
// the translated title in bold and a translated line below. The chosen card has a teal border and
// a pale green fill; a click or Space chooses it.
class ChoiceCard : public QFrame {
  Q_OBJECT
public:
  // icon: an AppIcons name, or empty for a radio mark that fills when chosen.
  ChoiceCard(const QString& title, const QString& line, const QString& icon, std::function<void()> onChoose,
             QWidget* parent = nullptr);
  void setChosen(bool chosen);
  bool chosen() const { return _chosen; }
  QLabel* titleLabel() const { return _title; }
  QLabel* lineLabel() const { return _line; }
  // A new line (its English text), as what the card stands for changes.
  void setLine(const QString& line);

protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  void restyle();
  QString _titleSrc, _lineSrc, _icon;
  std::function<void()> _onChoose;
  bool _chosen = false;
  QLabel* _mark;
  QLabel* _title;
  QLabel* _line;
};
