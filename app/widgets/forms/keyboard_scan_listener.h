#pragma once
#include <QWidget>

#include "barcode/scan_burst.h"

// Wraps a screen's content and turns a keyboard-wedge scanner's burst into one scanned() call,
// wherever the focus is, as long as it is not in a text field (the field then takes the
// characters like any typing) and nothing covers the screen. The Enter that closes a burst is
// eaten, so no button or shortcut sees it; every other key goes on as usual.
class KeyboardScanListener : public QWidget {
  Q_OBJECT
public:
  explicit KeyboardScanListener(QWidget* child, QWidget* parent = nullptr);
  QWidget* child() const { return _child; }
  // Takes a child made with the listener as its parent, so it is never moved into the window.
  void hold(QWidget* child);

signals:
  void scanned(const QString& code);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  bool onTop() const;
  static bool typingInField();
  QWidget* _child;
  ScanBurst _burst;
  bool _filtering = false;
};
