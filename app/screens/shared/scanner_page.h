#pragma once
#include <QFuture>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "barcode/scan_repeat_guard.h"
#include "barcode/scan_result.h"

class CameraStream;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVariantAnimation;
class Spinner;

// A host's answer to one code: whether it was handled and the line to show.
using ScanHandler = std::function<QFuture<ScanResult>(const QString& code)>;

// The live camera: its preview covering the view, the shade around the frame and the sweeping
// line; a still picture every 350 ms decoded on a background worker.
class CameraView : public QWidget {
  Q_OBJECT
public:
  CameraView(std::function<void(const QString&)> onCode, std::function<bool()> paused,
             std::function<void(const QString&)> onError, QWidget* parent = nullptr);
  ~CameraView() override;

  // The frame rectangle for a view of `size`.
  static QRect frameRect(QSize size);
  void start();
  // The next camera, when there are at least two.
  void next();
  int cameraIndex() const { return _index; }
  bool streaming() const { return bool(_stream); }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void open();
  void read();
  std::function<void(const QString&)> _onCode;
  std::function<bool()> _paused;
  std::function<void(const QString&)> _onError;
  QStringList _cameras;
  int _index = 0;
  std::shared_ptr<CameraStream> _stream;
  QImage _frame;
  QTimer* _timer;
  QVariantAnimation* _line;
  Spinner* _spinner;
  bool _reading = false;
  bool _gone = false;
  int _opening = 0;
};

// The full-window page that reads codes from the camera, a keyboard-wedge scanner, or (with no
// camera) a typed code, and hands each to its handler with a sound and a coloured message.
class ScannerPage : public QWidget {
  Q_OBJECT
public:
  ScannerPage(const QString& title, ScanHandler onCode, bool continuous, QWidget* parent = nullptr);

  // The one road of every code; typed codes skip the repeat guard.
  void handle(const QString& code, bool typed);
  int added() const { return _count; }

signals:
  // Once: the code that closed the page, or empty when the person closed it.
  void closed(const QString& code);

protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void close(const QString& code = {});
  void cameraFailed(const QString& error);
  void retranslate();
  void layoutPanel();
  void showResult();

  QString _title;
  ScanHandler _onCode;
  bool _continuous;
  ScanRepeatGuard _guard;
  bool _busy = false;
  bool _closing = false;
  QString _cameraError;
  std::optional<ScanResult> _last;
  int _count = 0;

  QLabel* _titleLabel;
  QToolButton* _closeButton;
  QToolButton* _switchButton;
  QWidget* _body;
  QStackedWidget* _stack;
  CameraView* _camera;
  QWidget* _noCamera;
  QLabel* _errorLabel;
  QLineEdit* _typed;
  QLabel* _note;
  QWidget* _panel;
  QLabel* _result;
  QLabel* _hint;
  QPushButton* _done;
};

// How the page is opened: single mode closes on the first handled code, continuous mode stays
// until the person is done; without a handler the first code closes the page.
struct ScanOptions {
  bool continuous = false;
  ScanHandler onCode;
  QString title = QStringLiteral("Scan barcode");
};

class Scanner {
public:
  using Options = ScanOptions;
  // Opens the page over the whole window of `context`; gives the code it closed with, or an
  // empty text when the person closed it.
  static QFuture<QString> scan(QWidget* context, const ScanOptions& options = ScanOptions());
  // Lets the screen kit's scan button open the page.
  static void install();
};
