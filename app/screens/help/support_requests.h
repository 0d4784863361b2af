#pragma once
#include <QList>
#include <QPair>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "core/values.h"

class AppCard;
class Pill;
class QPushButton;
class SectionHeader;

// The kinds of support request, key and label, in the order the new-request dialog offers them.
const QList<QPair<QString, QString>>& supportTopics();
// The label of a topic key (untranslated); any key it does not know is "Other".
QString supportTopicLabel(const QVariant& key);
// The status pill of a request: "answered", "closed", or open for anything else.
Pill* supportStatusPill(const QVariant& status);

// The "My requests" block of the support page: the requests this user wrote to the support
// team, a button for a new one, and each request's thread on a page of its own. An offline shop
// sees a note instead and nothing is asked of the online service.
class SupportRequests : public QWidget {
  Q_OBJECT
public:
  explicit SupportRequests(QWidget* parent = nullptr);

  // Reloads the list; the answer of any load older than the last started is dropped.
  void load();
  void newRequest();
  void openThread(qint64 id);

  QVariantList requests() const { return _requests; }
  bool loading() const { return _loading; }
  QString errorText() const { return _error; }
  QPushButton* newButton() const { return _new; }
  // The card's content now: "offline", "loading", "error", "list" or "empty".
  QString state() const { return _state; }

signals:
  void loaded();

protected:
  void changeEvent(QEvent* e) override;

private:
  void redraw();
  QWidget* row(const Row& r);

  QVariantList _requests;
  bool _loading = true;
  QString _error;
  QString _state;
  int _generation = 0;
  SectionHeader* _header;
  QPushButton* _new;
  AppCard* _card;
};
