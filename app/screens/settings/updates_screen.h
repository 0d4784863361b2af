#pragma once
#include <QWidget>

class BusyButton;
class IconBadge;
class InfoRow;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QPushButton;

// "App updates": the running version and the newest one known, a check by hand, and the two
// update choices. Follows the update service while it is open.
class UpdatesScreen : public QWidget {
  Q_OBJECT
public:
  explicit UpdatesScreen(QWidget* parent = nullptr);

  BusyButton* checkButton() const { return _check; }
  QPushButton* updateButton() const { return _update; }
  QCheckBox* autoSwitch() const { return _auto; }
  QPushButton* showAgainButton() const { return _showAgain; }

protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void retranslate();
  void refresh();
  void readSettings();
  void checkNow();
  void openDialog();

  bool _checking = false;
  bool _autoOn = true;
  QString _skipped;
  QWidget* _versionPanel;
  QWidget* _choicesPanel;
  IconBadge* _badge;
  QLabel* _headline;
  QLabel* _line;
  QLabel* _notes;
  InfoRow* _thisVersion;
  InfoRow* _latest;
  InfoRow* _lastChecked;
  BusyButton* _check;
  QPushButton* _update;
  QBoxLayout* _actions;
  QBoxLayout* _panels;
  QLabel* _unsupported;
  QCheckBox* _auto;
  QLabel* _autoText;
  QWidget* _skippedRow;
  QLabel* _skippedLabel;
  QPushButton* _showAgain;
};
