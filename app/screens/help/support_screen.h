#pragma once
#include <QList>
#include <QWidget>

#include "core/values.h"

class AppCard;
class ClickRow;
class PageHead;
class QFrame;
class QLabel;
class QPushButton;
class SupportRequests;
class WideWatch;

// The help page of the signed-in program: how to reach the support team (the online service's
// public settings, else the built-in ones), what to tell them, the user's support requests and
// the quick answers in the app's language.
class SupportScreen : public QWidget {
  Q_OBJECT
public:
  explicit SupportScreen(QWidget* parent = nullptr);

  // A contact value as shown: the online service's "support" entry, else the built-in default.
  QString contact(const QString& key) const;
  static QString builtInContact(const QString& key);
  // The chat address for the "whatsapp" number, with the greeting naming this shop.
  QString whatsAppAddress() const;
  // The version line of the share card, "2.1.7 (27)".
  static QString versionText();

  SupportRequests* requests() const { return _requests; }
  // Whether the online service's answer about the contact came (a failure included).
  bool configAnswered() const { return _configAnswered; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void loadConfig();
  void refreshContact();
  void retranslate();
  void arrange(bool wide);
  QWidget* contactCard();
  QWidget* shareCard();
  QWidget* answers();
  void openManual();

  Row _config;
  bool _configAnswered = false;
  QFrame* _bar;
  QLabel* _barTitle;
  PageHead* _head;
  QLabel* _company;
  QLabel* _stuck;
  QLabel* _phone;
  QLabel* _hours;
  QLabel* _email;
  QPushButton* _whatsApp;
  QPushButton* _call;
  QPushButton* _copy;
  QLabel* _shareTitle;
  QLabel* _signedIn;
  QPushButton* _manual;
  SupportRequests* _requests;
  struct Answer {
    QLabel* question;
    QLabel* answer;
    QLabel* chevron;
  };
  QList<Answer> _answers;
  WideWatch* _watch;
};
