#pragma once
#include <QColor>
#include <QMargins>
#include <QWidget>

#include "widgets/theme/tone.h"

class ClampLabel;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// A notice panel in a tone with a faint border: the icon, then the translated title (bold) and
// text; an optional action button below at the right. Without an icon the tone picks one: bad an
// error sign, warn a warning triangle, ok a check mark, info and neutral an information sign.
class NoticeBox : public QWidget {
  Q_OBJECT
public:
  NoticeBox(const QString& text, Tone tone, const QString& title = QString(), const QString& icon = QString(),
            QAbstractButton* action = nullptr, const QMargins& margin = QMargins(), QWidget* parent = nullptr);
  void setText(const QString& text);
  // Off: the text is shown exactly as given (a message that must not be looked up again).
  void setTranslated(bool on);
  static QString defaultIcon(Tone tone);
  QString icon() const { return _icon; }
  Tone tone() const { return _tone; }
  QLabel* titleLabel() const { return _title; }
  QLabel* textLabel() const { return _text; }
  // A banner over every page: it keeps to two lines, the title's and the text's, with the action
  // beside them, so the page under it keeps its room at any width. A line that does not fit ends
  // in an ellipsis (the pointer resting on it shows it whole), and a "More" button beside them
  // opens the whole title and text, the buttons then below them; "Show less" closes it again.
  void setBanner(bool on);
  bool isBanner() const { return _banner; }
  // Whether the banner shows its whole text now (opened with More, or short enough to fit).
  bool showsWhole() const;
  QPushButton* moreButton() const { return _more; }

protected:
  // The panel's border; by default the tone's ink, faint.
  void setEdge(const QColor& edge);
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  void retranslate();
  void placeAction();
  // The banner's lines: its two labels made to end in an ellipsis, and More, once.
  void makeBannerParts();
  QString _textSrc, _titleSrc, _icon;
  bool _translated = true;
  bool _banner = false;
  // The panel's inner space around its parts; a banner keeps less.
  int _inner;
  bool _open = false;
  // Where the buttons stand now: beside the lines (0), below them (1), or not placed yet (-1).
  int _buttonsAt = -1;
  Tone _tone;
  QColor _edge;
  QLabel* _iconLabel;
  QLabel* _title;
  QLabel* _text;
  QVBoxLayout* _outer;
  QHBoxLayout* _row;
  QVBoxLayout* _column;
  QAbstractButton* _action;
  ClampLabel* _bannerTitle = nullptr;
  ClampLabel* _bannerText = nullptr;
  QPushButton* _more = nullptr;
  QWidget* _buttons = nullptr;
};
