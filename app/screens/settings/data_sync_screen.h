#pragma once
#include <QMap>
#include <QWidget>
#include <optional>

class AppCard;
class BusyButton;
class IconBadge;
class InfoRow;
class NoticeBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SectionHeader;

// "Data & sync" for the owner and managers: the shop's working mode, the device upload still
// waiting, how the sync is doing, how many records of each kind this device holds, and a backup
// file.
class DataSyncScreen : public QWidget {
  Q_OBJECT
public:
  explicit DataSyncScreen(QWidget* parent = nullptr);
  ~DataSyncScreen() override;

  // The record counts once loaded.
  std::optional<QMap<QString, qint64>> counts() const { return _counts; }
  QString backupPath() const { return _backupPath; }
  // The shown label-count pairs of the records card, in order.
  QList<QPair<QString, QString>> countRows() const;

  QWidget* modeCard() const;
  NoticeBox* uploadNotice() const { return _uploadNotice; }
  QWidget* syncSection() const { return _syncSection; }
  BusyButton* syncNowButton() const { return _syncNowBtn; }
  BusyButton* uploadAllButton() const { return _uploadAllBtn; }
  QWidget* backupSection() const { return _backupSection; }
  BusyButton* saveBackupButton() const { return _saveBackupBtn; }
  QPushButton* openFolderButton() const { return _openFolder; }
  QLabel* backupPathLabel() const { return _pathLabel; }
  QLabel* statusShort() const { return _statusShort; }

  // Reloads the record counts.
  void loadCounts();

protected:
  void changeEvent(QEvent* e) override;

private:
  void refresh();
  void retranslate();
  void showCounts();
  QString countText(const QString& table) const;
  void _syncNow();
  void _uploadAll();
  void _saveBackup();

  std::optional<QMap<QString, qint64>> _counts;
  // Of the counts, the records the lists leave out, by table.
  QMap<QString, qint64> _setAside;
  bool _syncingNow = false;
  bool _uploading = false;
  bool _saving = false;
  QString _backupPath;
  // The link to the backup's folder; none where the system has nothing that shows folders.
  QString _backupFolder;
  int _busListener = 0;
  int _loadGeneration = 0;

  AppCard* _mode;
  IconBadge* _modeBadge;
  QLabel* _modeTitle;
  QLabel* _modeText;
  NoticeBox* _uploadNotice;
  QPushButton* _sendOnline;
  QWidget* _syncSection;
  SectionHeader* _syncHead;
  IconBadge* _statusBadge;
  QLabel* _statusShort;
  QLabel* _statusLine;
  InfoRow* _lastSync;
  InfoRow* _waiting;
  BusyButton* _syncNowBtn;
  BusyButton* _uploadAllBtn;
  SectionHeader* _recordsHead;
  AppCard* _records;
  QWidget* _countsLoading;
  QVBoxLayout* _countsList;
  QWidget* _backupSection;
  QLabel* _backupText;
  BusyButton* _saveBackupBtn;
  QLabel* _pathLabel;
  QPushButton* _openFolder;
  QLabel* _backupNote;
};
