#pragma once
#include <QColor>
#include <QWidget>

class ClampLabel;
class ElideLabel;

// The text of a list row: the translated title in bold on one line, under it the translated
// description (muted, at most two lines) when there is one, and an optional control at the right
// at its natural width.
class TwoLine : public QWidget {
  Q_OBJECT
public:
  TwoLine(const QString& title, const QString& description = QString(), QWidget* trailing = nullptr,
          const QColor& titleColor = QColor(), QWidget* parent = nullptr);

  // New texts for the same row (a row that composes them redoes so on a language switch).
  void setTexts(const QString& title, const QString& description);
  ElideLabel* titleLabel() const { return _title; }
  // Hidden while the description is empty.
  ClampLabel* descriptionLabel() const { return _description; }
  QWidget* trailing() const { return _trailing; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  QString _titleSrc, _descriptionSrc;
  ElideLabel* _title;
  ClampLabel* _description;
  QWidget* _trailing;
};
