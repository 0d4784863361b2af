#pragma once
#include "widgets/layout/app_card.h"

class QLabel;
class QPushButton;

// The language card of the settings screen: a short explanation and two chips, "English" and
// "Roman Urdu" (each language named in its own words, never translated). The chip of the language
// in force is selected, whoever changed it.
class LanguageCard : public AppCard {
  Q_OBJECT
public:
  explicit LanguageCard(QWidget* parent = nullptr);
  QPushButton* englishChip() const { return _en; }
  QPushButton* urduChip() const { return _ur; }
  QLabel* textLabel() const { return _text; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  void follow();
  QLabel* _text;
  QPushButton* _en;
  QPushButton* _ur;
};
