#pragma once
#include <QWidget>

// Shown while the session is being restored: the brand mark and a small progress circle.
class SplashScreen : public QWidget {
  Q_OBJECT
public:
  explicit SplashScreen(QWidget* parent = nullptr);
};
