#pragma once
#include <QList>
#include <QWidget>

#include "core/lang.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

// The body of a sheet that slides up from the bottom of the window: the translated title in the
// large title style, then the children, all as wide as the sheet. It scrolls when taller than the
// sheet and keeps the focused field in view.
class SheetBody : public QWidget {
  Q_OBJECT
public:
  SheetBody(const QString& title, const QList<QWidget*>& children = {}, QWidget* parent = nullptr);
  // A title with "{name}" places, filled with args in the user's language.
  void setTitle(const QString& title, const TrArgs& args = {});
  void addWidget(QWidget* w);
  // Places w under the scrolling part, always in view: the sheet's main action.
  void setFooter(QWidget* w);
  // Scrolls w (a child of the content) into view once pending layout work is done.
  void reveal(QWidget* w);
  QVBoxLayout* contentLayout() const { return _content; }
  QScrollArea* scrollArea() const { return _scroll; }
  QLabel* titleLabel() const { return _title; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  void keepInView(QWidget* now);
  QString _titleSrc;
  TrArgs _titleArgs;
  QScrollArea* _scroll;
  QVBoxLayout* _outer;
  QVBoxLayout* _content;
  QLabel* _title;
};
