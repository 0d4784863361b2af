#pragma once
#include <QDialog>
#include <QFuture>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "widgets/dialogs/window_shade.h"
#include "widgets/theme/tone.h"

class HeaderChip;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// One row of the alerts panel.
struct AlertItem {
  QString kind;  // "out", "low", "expiry"
  QString icon;
  Tone tone;
  QString title;  // English, filled
  QString titlePattern;
  qint64 n;
  qint64 days;
  QString subtitle;
  QString shownTitle() const;
};
// The panel's rows from the current stock alert counts, in order: out of stock, running low,
// expired, expiring; each only while its count is above 0.
QList<AlertItem> alertItems();

// The alert bell: how many kinds of stock alert are active, red when something is out of stock
// or expired, amber otherwise. A round icon button with a badge in the narrow dashboard's top
// bar (iconOnly), a header chip in the desktop header. Opens the alerts panel.
class AlertBell : public QWidget {
  Q_OBJECT
public:
  explicit AlertBell(bool iconOnly, QWidget* parent = nullptr);
  bool iconOnly() const { return _iconOnly; }
  int count() const { return _count; }
  bool urgent() const { return _urgent; }
  Tone tone() const;
  QString iconName() const;
  HeaderChip* chip() const { return _chip; }
  QToolButton* button() const { return _button; }
  void press();

protected:
  void changeEvent(QEvent* e) override;

private:
  void refresh();
  bool _iconOnly;
  int _count = 0;
  bool _urgent = false;
  HeaderChip* _chip = nullptr;
  QToolButton* _button = nullptr;
};

// The row that offers desktop notifications: empty until the notification service answers,
// then either "Notifications are on for this device." or the question with "Turn on".
class NotifyRow : public QWidget {
  Q_OBJECT
public:
  explicit NotifyRow(QWidget* parent = nullptr);
  std::optional<bool> enabled() const { return _enabled; }
  QPushButton* turnOnButton() const { return _turnOn; }
  QLabel* textLabel() const { return _text; }
  void turnOn();

protected:
  void changeEvent(QEvent* e) override;

private:
  void show(bool enabled);
  void retranslate();
  std::optional<bool> _enabled;
  QLabel* _text;
  QPushButton* _turnOn;
};

// The content of the alerts panel: the heading with a close button, a row per alert item (or the
// all-good line), a divider and the notification row. Follows the counts while it is open.
class AlertsPanel : public QWidget {
  Q_OBJECT
public:
  explicit AlertsPanel(QWidget* context, QWidget* parent = nullptr);
  QList<QWidget*> itemRows() const { return _rows; }
  QLabel* allGoodLabel() const { return _allGood; }
  NotifyRow* notifyRow() const { return _notify; }
  QPushButton* closeButton() const { return _close; }
  // Closes the panel and opens the page of the item's kind from the context that opened it.
  void openItem(const QString& kind);

signals:
  void closeRequested();

protected:
  void changeEvent(QEvent* e) override;

private:
  void rebuild();
  QPointer<QWidget> _context;
  QVBoxLayout* _list;
  QList<QWidget*> _rows;
  QLabel* _title;
  QLabel* _allGood;
  QPushButton* _close;
  NotifyRow* _notify;
};

// The wide layout's panel: a dialog over a faint barrier at the window's top right, 380 wide.
class AlertsPopup : public QDialog {
  Q_OBJECT
public:
  AlertsPopup(QWidget* context, QWidget* window);
  AlertsPanel* panel() const { return _panel; }

protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent* e) override;

private:
  void follow();
  QPointer<QWidget> _window;
  QWidget* _frame;
  AlertsPanel* _panel;
  WindowShade _shade{QColor(0, 0, 0, 40)};
};

// Opens the alerts panel for `context` (a dialog at the top right on the wide layout, a bottom
// sheet on the narrow one); completes when it has closed.
QFuture<void> showAlertsPanel(QWidget* context);
// The panel open now, or none.
AlertsPanel* openAlertsPanel();
