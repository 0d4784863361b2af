#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;

// The table of the shell's pages by title: the tabs ("Home", "Sell", "Sales"), the side menu's
// pages ("Customers", "Udhaar & payments", "Overview", ...), the function keys' pages and
// "New purchase". A screen joins it from its own file, so the shell needs no edit:
//
//   static const MenuPages::Registration reg(QStringLiteral("Customers"),
//       [](QWidget*) { return new CustomersScreen(QStringLiteral("all")); });
//
// A title nobody registered opens nothing: it is a fault of the program, said on its error output.
namespace MenuPages {
// Makes the page; `from` is the widget that asked (to find the shell with ShellNav::of).
using Factory = std::function<QWidget*(QWidget* from)>;

void add(const QString& title, Factory make);
bool has(const QString& title);
// Every registered title.
QStringList titles();
// The registered page, carrying the title it was made for in the property `titleProperty`; none
// for a title nobody registered.
QWidget* make(const QString& title, QWidget* from = nullptr);
inline constexpr char titleProperty[] = "menuTitle";

struct Registration {
  Registration(const QString& title, Factory make) { add(title, std::move(make)); }
};
}  // namespace MenuPages

// The bar at the top of a menu page: the back button (at either width: the page lies above the
// shell's tabs or over the whole window), then the translated title, then any trailing controls.
// Shown as one of the shell's tabs, the leading control is the narrow layout's menu button.
class MenuPageBar : public QWidget {
  Q_OBJECT
public:
  explicit MenuPageBar(const QString& title, const QList<QWidget*>& trailing = {}, QWidget* parent = nullptr);
  QLabel* titleLabel() const { return _title; }

protected:
  void changeEvent(QEvent* e) override;

private:
  QString _titleSrc;
  QLabel* _title;
};
