#pragma once
#include <QDialog>
#include <QFuture>

#include "updates/update_info.h"

class NoticeBox;
class QLabel;
class QProgressBar;
class QPushButton;

// Offers one release: what is new, then "Update now", or put off or skip an optional one. While
// the installer downloads it shows the progress, and a failure stays on it until the next try.
// A forced release cannot be closed: the person installs it or ends the program.
class UpdateDialog : public QDialog {
  Q_OBJECT
public:
  UpdateDialog(const UpdateInfo& info, QWidget* parent);
  UpdateInfo info() const { return _info; }
  // The dialog may close now: an optional release with nothing being downloaded.
  bool closable() const;

  QPushButton* skipButton() const { return _skip; }
  QPushButton* laterButton() const { return _later; }
  QPushButton* updateButton() const { return _update; }
  QProgressBar* bar() const { return _bar; }
  QLabel* barText() const { return _barText; }
  NoticeBox* failureBox() const { return _failureBox; }
  NoticeBox* doneBox() const { return _doneBox; }

public slots:
  void reject() override;

protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void retranslate();
  void refresh();
  void install();

  UpdateInfo _info;
  QString _failure;
  bool _downloaded = false;
  QLabel* _title;
  QLabel* _headline;
  QLabel* _notes;
  QLabel* _explain;
  QProgressBar* _bar;
  QLabel* _barText;
  NoticeBox* _failureBox;
  NoticeBox* _doneBox;
  QPushButton* _skip;
  QPushButton* _later;
  QPushButton* _update;
};

// Opens the update dialog for `info` over the window of `context`; completes when it closes.
QFuture<void> showUpdatePopup(QWidget* context, const UpdateInfo& info);
