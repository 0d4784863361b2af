#pragma once
#include <QWidget>

// The page that creates a shop account. For now it offers the way back to sign-in; the
// registration form comes with the account screens.
class RegisterScreen : public QWidget {
  Q_OBJECT
public:
  explicit RegisterScreen(QWidget* parent = nullptr);
};
