#pragma once
#include <QWidget>

class AppCard;
class InfoRow;
class LanguageCard;
class PasswordForm;
class QLabel;
class QPushButton;
class ShopForm;

// The one page of a signed-in user's choices: the language, the shop's profile (a form for the
// owner and managers, read-only for others), the shop-wide low-stock level, the user's own
// account with sign-out, the password, the version and working mode, and deleting the login or
// the whole shop. It follows the session: a role change swaps what it shows at once.
class SettingsScreen : public QWidget {
  Q_OBJECT
public:
  explicit SettingsScreen(QWidget* parent = nullptr);

  LanguageCard* languageCard() const { return _language; }
  ShopForm* shopForm() const { return _shopForm; }
  AppCard* shopView() const { return _shopView; }
  QWidget* lowStockSection() const { return _lowStockSection; }
  PasswordForm* passwordForm() const { return _password; }
  QPushButton* signOutButton() const { return _signOut; }
  QPushButton* deleteButton() const { return _delete; }
  QLabel* deleteText() const { return _deleteText; }
  // A row of the read-only shop view, the account card or the About card by its label.
  InfoRow* row(const QString& label) const;
  // The sales-tax percent as the read-only view shows it: at least one decimal, then "%".
  static QString taxShown(double percent);

protected:
  void changeEvent(QEvent* e) override;

private:
  void refresh();
  void retranslate();
  LanguageCard* _language;
  QWidget* _shopHolder;
  ShopForm* _shopForm = nullptr;
  AppCard* _shopView;
  QLabel* _viewNote;
  QWidget* _lowStockSection;
  PasswordForm* _password;
  QList<InfoRow*> _rows;
  QPushButton* _signOut;
  QPushButton* _whatsApp;
  QPushButton* _website;
  QLabel* _deleteText;
  QPushButton* _delete;
};
