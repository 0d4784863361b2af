#pragma once
#include <QString>
#include <QWidget>
#include <functional>

#include "screens/nav/page_id.h"

// What the stock alerts need outside any screen: the message area for their toasts, the page
// that belongs to an alert kind ("out", "low", "expiry"), and the shell's hook that opens it.
class AlertsCenter {
public:
  // The root message area: the root window.
  static QWidget* messenger();
  // The red message of a stock alert over whatever screen is open; nothing without a message
  // area. It follows a message still telling the outcome of the person's own action.
  static void toast(const std::function<QString()>& text);
  // Gives the stock alerts service its toasts.
  static void install();

  struct Page {
    PageId id;
    PageArgs args;
  };
  // "out" and "low": the medicines page filtered to them; anything else: the near-expiry page.
  static Page pageFor(const QString& kind);

  // Opens the page of an alert kind; installed by the signed-in shell while it exists.
  static std::function<void(const QString& kind)> openKind;
};
