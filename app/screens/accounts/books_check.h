#pragma once
#include <QFuture>
#include <QWidget>
#include <functional>

#include "core/values.h"

class QLabel;
class QPushButton;
class QVBoxLayout;
class AppCard;
class Spinner;

// The card at the foot of the accounts overview: whether the books balance, whether the
// customers' udhaar, the suppliers' payable and the stock at cost in the books agree with the
// records, and the owner's "Rebuild books from records".
class BooksCheck : public QWidget {
  Q_OBJECT
public:
  // `check` as "/accounts/check" answers (empty when it failed to load); `refresh` reloads the
  // overview, which hands the panel the new check through setCheck.
  BooksCheck(const Row& check, std::function<QFuture<void>()> refresh, QWidget* parent = nullptr);

  void setCheck(const Row& check);
  bool busy() const { return _busy; }
  // Asks, rebuilds, tells how it went and reloads the overview.
  void rebuild();
  QPushButton* rebuildButton() const { return _rebuild; }
  // Every text the card shows, top to bottom (for a quick read of the card).
  QStringList shownTexts() const;

protected:
  void changeEvent(QEvent* event) override;

private:
  void redraw();
  void row(bool ok, const QString& title, const QString& text);
  void party(bool customers, const Row& part, const QString& partyLabel, const QString& note);
  void stock(const Row& part);
  // The head of a part: its title and whether the books and the records agree, or, `unsure`,
  // that the check cannot tell.
  void partHead(const QString& title, const Row& part, bool unsure = false);
  void caption(const QString& text, const char* name);
  void setBusy(bool on);
  void retranslateButton();
  // What a rebuild tells of the check it answered with.
  static QString rebuiltText(const Row& check);

  Row _check;
  std::function<QFuture<void>()> _refresh;
  bool _busy = false;
  AppCard* _card;
  QWidget* _content = nullptr;
  QVBoxLayout* _contentLayout = nullptr;
  QPushButton* _rebuild;
  Spinner* _spinner = nullptr;
};
