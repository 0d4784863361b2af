#pragma once
#include <QList>
#include <QWidget>

#include "core/lang.h"

class QLabel;
class QToolButton;

// The frame of every account page (create a shop account, forgot and reset password): a plain
// top bar with the way back, then a centred scrolling column no wider than `maxWidth` with the
// icon badge (or the brand mark), the title, the subtitle and the form.
class AccountPage : public QWidget {
  Q_OBJECT
public:
  // maxWidth: 600 for the register page, 440 for the password pages. icon: an AppIcons name,
  // or empty for the brand mark.
  AccountPage(int maxWidth, const QString& title, const QString& subtitle, const QList<QWidget*>& children,
              const QString& icon = QString(), QWidget* parent = nullptr);

  QLabel* titleLabel() const { return _title; }
  QLabel* subtitleLabel() const { return _subtitle; }
  // The subtitle's dictionary text is filled with these in each language ("{email}").
  void setSubtitleArgs(const TrArgs& args);
  QWidget* column() const { return _column; }

signals:
  // The way back was used; the navigator that shows the page pops it.
  void back();

protected:
  void changeEvent(QEvent* event) override;

private:
  void retranslate();
  QString _titleSrc, _subtitleSrc;
  TrArgs _subtitleArgs;
  QToolButton* _back;
  QLabel* _title;
  QLabel* _subtitle;
  QWidget* _column;
};
