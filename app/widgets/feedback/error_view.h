#pragma once
#include <QWidget>
#include <functional>

class IconBadge;
class QLabel;
class QPushButton;

// Stands in for content that failed to load: a large red badge (no-network icon when offline,
// error sign otherwise), "You are offline" or "Could not load", the translated message, and
// "Try again", which runs onRetry. Loading views pass offline for failures with the code "network".
class ErrorView : public QWidget {
  Q_OBJECT
public:
  ErrorView(const QString& message, std::function<void()> onRetry, bool offline, QWidget* parent = nullptr);
  void setMessage(const QString& message, bool offline);
  bool offline() const { return _offline; }
  IconBadge* badge() const { return _badge; }
  QLabel* titleLabel() const { return _title; }
  QLabel* messageLabel() const { return _message; }
  QPushButton* retryButton() const { return _retry; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  QString _messageSrc;
  bool _offline;
  std::function<void()> _onRetry;
  IconBadge* _badge;
  QLabel* _title;
  QLabel* _message;
  QPushButton* _retry;
};
