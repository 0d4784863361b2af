#pragma once
#include <QWidget>

class QLabel;
class Spinner;

// Stands in for content that is loading: a spinner in the centre and, when given, the translated
// text below it in muted grey.
class LoadingView : public QWidget {
  Q_OBJECT
public:
  explicit LoadingView(const QString& text = QString(), QWidget* parent = nullptr);
  QLabel* textLabel() const { return _label; }
  Spinner* spinner() const { return _spinner; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  QString _text;
  Spinner* _spinner;
  QLabel* _label;
};
