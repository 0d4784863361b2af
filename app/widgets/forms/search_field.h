#pragma once
#include <QString>
#include <QWidget>

class QAction;
class QLineEdit;
class QTimer;

// The search box of the lists. It reports the trimmed text through changed() once typing has
// paused for debounceMs, or at once on Enter (then submitted() too) or on Clear; never on
// every key stroke, and a report of an older text never follows a newer one.
class SearchField : public QWidget {
  Q_OBJECT
public:
  // The lists pause 350 ms, the point-of-sale search 120 ms and the purchase form 200 ms.
  explicit SearchField(const QString& hint, int debounceMs = 350, QWidget* parent = nullptr);

  // The input line itself; screens move the focus into it or read its text.
  QLineEdit* edit() const { return _edit; }
  QString text() const;
  // Sets the text without reporting it (a screen restoring its filter).
  void setText(const QString& text);
  void setHint(const QString& hint);
  // Takes the keyboard focus when first shown.
  void setAutofocus(bool on) { _autofocus = on; }
  int debounceMs() const { return _debounceMs; }

signals:
  void changed(const QString& text);
  void submitted(const QString& text);

protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void retranslate();
  void applyLayout(bool wide);
  void onEdited(const QString& text);
  void onEnter();
  void onClear();

  QLineEdit* _edit;
  QAction* _clear;
  QTimer* _timer;
  QString _hint;
  QString _pending;
  int _debounceMs;
  bool _autofocus = false;
  bool _shownOnce = false;
};
