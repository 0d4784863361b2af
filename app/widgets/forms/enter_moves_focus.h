#pragma once
#include <QObject>

class QWidget;

// Makes Enter in a one-line field move to the next field, as Tab does. Wraps a page, dialog
// or sheet: it watches the key presses that the focused control inside leaves unhandled and
// is no stop of the focus order itself.
//
// Enter passes on (the field keeps its own meaning) when it repeats, when Ctrl, Shift or Alt
// is held, when the focus is not in a one-line text field, when the field submits on Enter
// itself (marked with setSubmits) or when its Enter action is "search", "go" or "send"
// (marked with setEnterAction).
class EnterMovesFocus : public QObject {
  Q_OBJECT
public:
  explicit EnterMovesFocus(QWidget* child);

  QWidget* child() const;

  // A field that runs its own action on Enter (a search box adding its first match).
  static void setSubmits(QWidget* field, bool submits = true);
  // The keyboard action that Enter stands for in a field: "next", "done", "search", "go" or
  // "send".
  static void setEnterAction(QWidget* field, const QString& action);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool handles(QWidget* focus) const;
};
