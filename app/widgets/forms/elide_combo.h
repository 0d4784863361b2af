#pragma once
#include <QComboBox>

// A drop-down whose chosen text ends in an ellipsis when the box is narrower than it, as a name
// cut short should, and shows whole where the pointer rests on it; the list it opens shows every
// name whole.
class ElideCombo : public QComboBox {
  Q_OBJECT
public:
  explicit ElideCombo(QWidget* parent = nullptr);
  // The chosen text as the box draws it at its width now.
  QString shownText() const;

protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

private:
  QString elided(const QStyleOptionComboBox& opt) const;
};
