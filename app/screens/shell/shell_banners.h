#pragma once
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// The one line above the shell's pages: a light-green strip with an icon, a message and one
// button. The narrow layout adds the system's top inset to its top margin (safeTop).
class ShellBanner : public QWidget {
  Q_OBJECT
public:
  ShellBanner(const QString& icon, bool safeTop, QWidget* parent = nullptr);
  QString message() const;
  QPushButton* button() const { return _button; }

protected:
  void setMessage(const QString& text);
  void setButtonText(const QString& text);
  void paintEvent(QPaintEvent*) override;

private:
  QLabel* _icon;
  QLabel* _message;
  QPushButton* _button;
};

// For the owner: this device's records still wait to go online. "Send now" sends them.
class UploadBanner : public ShellBanner {
  Q_OBJECT
public:
  explicit UploadBanner(bool safeTop, QWidget* parent = nullptr);

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
};

// For everyone: a required update. The message stays in English; "Update" opens the update dialog.
class UpdateBanner : public ShellBanner {
  Q_OBJECT
public:
  UpdateBanner(const QString& version, std::function<void(QWidget* from)> onUpdate, bool safeTop,
               QWidget* parent = nullptr);
  QString version() const { return _version; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  QString _version;
};
