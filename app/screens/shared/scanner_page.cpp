/*
 * Reads barcodes on a page laid over the caller's whole window. Scanner::scan makes a ScannerPage
 * and answers a future that ends with the code the page closed with, or with empty text when there
 * was no window or the page was destroyed first. CameraView takes stills on a timer, decodes them
 * on a worker thread and hands the text to ScannerPage::handle, where codes from a keyboard
 * scanner and the typed field arrive as well. handle takes one code at a time: while _busy is set
 * others are dropped and the camera pauses. Without a working camera the page changes to typed
 * input.
 */
#include "screens/shared/scanner_page.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <QtConcurrent>

#include "barcode/barcode_decoder.h"
#include "barcode/beep.h"
#include "core/clock.h"
#include "core/delays.h"
#include "core/futures.h"
#include "core/lang.h"
#include "services/native_services.h"
#include "widgets/buttons/scan_button.h"
#include "widgets/feedback/spinner.h"
#include "widgets/forms/keyboard_scan_listener.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
constexpr int kPictureEveryMs = 350;
constexpr int kLineMs = 1600;

// Keeps white space out of a field, typed or pasted.
void refuseSpaces(QLineEdit* edit) {
  // textEdited comes from the user's edits and not from setText, so the correction below does not
  // set this off again.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
    QString clean = text;
    clean.remove(QRegularExpression(QStringLiteral("\\s")));
    if (clean != text) {
      // Worked out before setText, which moves the cursor to the end. After pasting "12 34" the
      // cursor is at 5; one space goes, so it returns to 4.
      const int pos = edit->cursorPosition() - int(text.size() - clean.size());
      edit->setText(clean);
      edit->setCursorPosition(qMax(0, pos));
    }
  });
}

// Up to two lines of `text` in `width`, the second cut with an ellipsis when it runs over.
QString twoLines(const QString& text, const QFontMetrics& fm, int width) {
  if (width <= 0) return text;
  const int twoHigh = fm.lineSpacing() * 2 + 1;
  auto fits = [&](const QString& t) {
    return fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap | Qt::AlignHCenter, t).height() <= twoHigh;
  };
  if (fits(text)) return text;
  // Drops one character at a time, measured with the ellipsis in place. At least one character
  // stays, so the loop ends however narrow the width is.
  QString t = text;
  while (t.size() > 1 && !fits(t + QChar(0x2026))) t.chop(1);
  return t.trimmed() + QChar(0x2026);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
CameraView::CameraView(std::function<void(const QString&)> onCode, std::function<bool()> paused,
                       std::function<void(const QString&)> onError, QWidget* parent)
    : QWidget(parent), _onCode(std::move(onCode)), _paused(std::move(paused)), _onError(std::move(onError)) {
  setObjectName(QStringLiteral("cameraView"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  _timer = new QTimer(this);
  connect(_timer, &QTimer::timeout, this, &CameraView::read);
  _line = new QVariantAnimation(this);
  _line->setStartValue(0.0);
  // Key 0.5 falls at 1600 ms: the value climbs to 1 there and is back at 0 at 3200 ms, so the
  // endless loop has no jump.
  _line->setKeyValueAt(0.5, 1.0);
  _line->setEndValue(0.0);
  _line->setDuration(2 * kLineMs);
  _line->setLoopCount(-1);
  // Repaints only the frame; the 4 extra pixels take in its 3-pixel border, half of which lies
  // outside the rectangle.
  connect(_line, &QVariantAnimation::valueChanged, this, [this] { update(frameRect(size()).adjusted(-4, -4, 4, 4)); });
  _line->start();
  _spinner = new Spinner(40, this);
  _spinner->setColor(Qt::white);
}

CameraView::~CameraView() {
  _gone = true;
  _timer->stop();
  _stream.reset();
}

// The line's repaints and paintEvent both use this rectangle, so it must depend on the size alone.
// In 800 x 600 the width 656 is held to 460, the height 276 to 260, and the centre lies at 252:
// the frame starts at (170, 122). In a view narrower than 220 pixels the frame is wider than the
// view.
QRect CameraView::frameRect(QSize size) {
  const int w = qBound(220, int(0.82 * size.width()), 460);
  const int h = qBound(140, int(0.6 * w), 260);
  const int cy = int(0.42 * size.height());
  return QRect((size.width() - w) / 2, cy - h / 2, w, h);
}

// Failing to list the cameras counts as having none. open() must not run with an empty list, since
// it divides by the number of cameras.
void CameraView::start() {
  try {
    _cameras = NativeServices::camera().cameras();
  } catch (...) {
    _cameras.clear();
  }
  if (_gone) return;
  if (_cameras.isEmpty()) {
    _onError(tr("No camera found on this computer."));
    return;
  }
  open();
}

void CameraView::open() {
  _timer->stop();
  _stream.reset();
  _frame = QImage();
  _spinner->show();
  update();
  // Each opening has its number. When the user switches again before the first camera answers,
  // that answer holds ticket 1 while _opening is 2, and it is dropped.
  const int ticket = ++_opening;
  const int which = _index % int(_cameras.size());
  Futures::whenDone(NativeServices::camera().open(which), this,
                    [this, ticket](QFuture<std::shared_ptr<CameraStream>> f) {
                      if (_gone || ticket != _opening) return;
                      std::shared_ptr<CameraStream> stream;
                      try {
                        Futures::rethrow(f);
                        if (f.resultCount() > 0) stream = f.result();
                      } catch (...) {
                      }
                      if (!stream) {
                        _onError(tr("The camera could not start. Close other apps using it, or type the code."));
                        return;
                      }
                      _stream = stream;
                      // These frames serve the picture on screen only; codes are read from the
                      // stills that read() asks for.
                      connect(stream.get(), &CameraStream::frame, this, [this](const QImage& img) {
                        _frame = img;
                        update();
                      });
                      _spinner->hide();
                      _timer->start(Delays::scaled(kPictureEveryMs));
                      update();
                    });
}

void CameraView::next() {
  if (_cameras.size() < 2) return;
  ++_index;
  open();
}

void CameraView::read() {
  if (_reading || !_stream || _paused()) return;
  // Stays set over two waits, the still and the decoding, so one picture is in work at a time.
  // Each way out has to clear it, or the camera would never read again.
  _reading = true;
  std::shared_ptr<CameraStream> stream = _stream;
  QFuture<QByteArray> still;
  try {
    still = stream->still();
  } catch (...) {
    _reading = false;
    return;
  }
  Futures::whenDone(still, this, [this](QFuture<QByteArray> f) {
    QByteArray bytes;
    try {
      Futures::rethrow(f);
      if (f.resultCount() > 0) bytes = f.result();
    } catch (...) {
    }
    if (bytes.isEmpty()) {
      _reading = false;
      return;
    }
    // Decoding runs on a worker thread, so the lambda takes the bytes by value and touches nothing
    // of the view, which may be destroyed meanwhile. An exception counts as a picture without a
    // code.
    auto decoding = QtConcurrent::run([bytes] {
      try {
        return BarcodeDecoder::decodePhoto(bytes);
      } catch (...) {
        return std::optional<QString>();
      }
    });
    Futures::whenDone(decoding, this, [this](QFuture<std::optional<QString>> d) {
      _reading = false;
      if (_gone || d.resultCount() == 0) return;
      if (const std::optional<QString> code = d.result()) _onCode(*code);
    });
  });
}

void CameraView::resizeEvent(QResizeEvent*) {
  _spinner->move((width() - _spinner->width()) / 2, (height() - _spinner->height()) / 2);
}

void CameraView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), Qt::black);
  if (!_frame.isNull()) {
    // Fills the view and cuts what stands over: a 640 x 480 frame in an 800 x 400 view grows to
    // 800 x 600 and is drawn from y = -100.
    const QSize cover = _frame.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    p.drawImage(QRect(QPoint((width() - cover.width()) / 2, (height() - cover.height()) / 2), cover), _frame);
  }
  const QRect win = frameRect(size());
  QPainterPath shade;
  shade.addRect(rect());
  QPainterPath hole;
  hole.addRoundedRect(win, 12, 12);
  p.fillPath(shade.subtracted(hole), QColor(0, 0, 0, 140));
  p.setPen(QPen(AppTheme::color(AppTheme::amber), 3));
  p.drawRoundedRect(win, 12, 12);
  const double t = _line->currentValue().toDouble();
  // Runs from 8 pixels under the top to 8 above the bottom: in a 260-pixel frame t = 0 gives 8 and
  // t = 1 gives 252.
  const int y = win.top() + 8 + int(t * (win.height() - 16));
  p.setPen(QPen(QColor(230, 40, 40, 220), 2));
  p.drawLine(win.left() + 12, y, win.right() - 12, y);
}

// ---------------------------------------------------------------------------------------------
ScannerPage::ScannerPage(const QString& title, ScanHandler onCode, bool continuous, QWidget* parent)
    : QWidget(parent), _title(title), _onCode(std::move(onCode)), _continuous(continuous) {
  setObjectName(QStringLiteral("scannerPage"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);

  auto* content = new QWidget;
  auto* listener = new KeyboardScanListener(content, this);
  // A keyboard scanner's code goes in as typed, past the repeat guard, so the same code scanned
  // again is not held back as a repeat.
  connect(listener, &KeyboardScanListener::scanned, this, [this](const QString& code) { handle(code, true); });
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(listener);

  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QFrame;
  bar->setObjectName(QStringLiteral("scannerBar"));
  bar->setStyleSheet(QStringLiteral("#scannerBar{background:black;} #scannerBar QLabel{color:white;} "
                                   "#scannerBar QToolButton{background:transparent; border:none; padding:4px;}"));
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 6, 8, 6);
  _closeButton = new QToolButton;
  _closeButton->setObjectName(QStringLiteral("scannerClose"));
  _closeButton->setIcon(AppIcons::icon(QStringLiteral("close"), Qt::white, Qt::gray, 22));
  _closeButton->setAutoRaise(true);
  connect(_closeButton, &QToolButton::clicked, this, [this] { close(); });
  _titleLabel = new QLabel;
  _titleLabel->setObjectName(QStringLiteral("scannerTitle"));
  _titleLabel->setTextFormat(Qt::PlainText);
  AppTheme::setProp(_titleLabel, "look", QStringLiteral("title"));
  _switchButton = new QToolButton;
  _switchButton->setObjectName(QStringLiteral("scannerSwitch"));
  _switchButton->setIcon(AppIcons::icon(QStringLiteral("switch_camera"), Qt::white, Qt::gray, 22));
  _switchButton->setAutoRaise(true);
  barRow->addWidget(_closeButton);
  barRow->addWidget(_titleLabel, 1);
  barRow->addWidget(_switchButton);
  column->addWidget(bar);

  _body = new QWidget;
  column->addWidget(_body, 1);
  _stack = new QStackedWidget(_body);
  _camera = new CameraView([this](const QString& code) { handle(code, false); },
                           [this] { return _busy || _closing; },
                           [this](const QString& error) { cameraFailed(error); });
  connect(_switchButton, &QToolButton::clicked, _camera, &CameraView::next);
  _stack->addWidget(_camera);

  _noCamera = new QWidget;
  _noCamera->setObjectName(QStringLiteral("noCamera"));
  auto* noBox = new QVBoxLayout(_noCamera);
  // The wide bottom margin keeps room for the panel that floats over the foot of the page.
  noBox->setContentsMargins(16, 24, 16, 120);
  noBox->addStretch(1);
  auto* inner = new QWidget;
  inner->setMaximumWidth(440);
  auto* innerBox = new QVBoxLayout(inner);
  innerBox->setSpacing(12);
  auto* icon = new QLabel;
  icon->setPixmap(AppIcons::pixmap(QStringLiteral("no_camera"), Qt::white, 48));
  icon->setAlignment(Qt::AlignCenter);
  innerBox->addWidget(icon);
  _errorLabel = new QLabel;
  _errorLabel->setObjectName(QStringLiteral("cameraError"));
  _errorLabel->setTextFormat(Qt::PlainText);
  _errorLabel->setWordWrap(true);
  _errorLabel->setAlignment(Qt::AlignCenter);
  _errorLabel->setStyleSheet(QStringLiteral("color:white;"));
  QFont bold = _errorLabel->font();
  bold.setBold(true);
  _errorLabel->setFont(bold);
  innerBox->addWidget(_errorLabel);
  _typed = new QLineEdit;
  _typed->setObjectName(QStringLiteral("typedCode"));
  refuseSpaces(_typed);
  QAction* use = _typed->addAction(AppIcons::icon(QStringLiteral("check"), AppTheme::color(AppTheme::primary), Qt::gray),
                                   QLineEdit::TrailingPosition);
  // retranslate() finds the action by this name, so the two have to match.
  use->setObjectName(QStringLiteral("useTypedCode"));
  // The tick is a plain mark inside the field, not the theme's 40-pixel icon button, which would
  // stand out of the field's corner.
  _typed->setStyleSheet(QStringLiteral("QToolButton { min-width: 0px; min-height: 0px; padding: 0px; border: none;"
                                       " background: transparent; }"));
  auto submit = [this] {
    const QString code = _typed->text();
    // Cleared before handle, which may close the page; in continuous mode the field is then ready
    // for the next code.
    _typed->clear();
    handle(code, true);
  };
  connect(use, &QAction::triggered, this, submit);
  connect(_typed, &QLineEdit::returnPressed, this, submit);
  innerBox->addWidget(_typed);
  _note = new QLabel;
  _note->setTextFormat(Qt::PlainText);
  _note->setWordWrap(true);
  _note->setAlignment(Qt::AlignCenter);
  _note->setStyleSheet(QStringLiteral("color:#d0d7d5;"));
  innerBox->addWidget(_note);
  noBox->addWidget(inner, 0, Qt::AlignHCenter);
  noBox->addStretch(2);
  _stack->addWidget(_noCamera);

  _panel = new QWidget(_body);
  _panel->setObjectName(QStringLiteral("scannerPanel"));
  _panel->setProperty("mayOverlap", true);
  auto* panelBox = new QVBoxLayout(_panel);
  panelBox->setContentsMargins(0, 0, 0, 0);
  panelBox->setSpacing(10);
  _result = new QLabel;
  _result->setObjectName(QStringLiteral("scanResult"));
  _result->setTextFormat(Qt::PlainText);
  _result->setWordWrap(true);
  _result->setAlignment(Qt::AlignCenter);
  _result->setProperty("mayElide", true);
  _hint = new QLabel;
  _hint->setObjectName(QStringLiteral("scanHint"));
  _hint->setTextFormat(Qt::PlainText);
  _hint->setWordWrap(true);
  _hint->setAlignment(Qt::AlignCenter);
  _hint->setStyleSheet(QStringLiteral("color:white;"));
  _done = new QPushButton;
  _done->setObjectName(QStringLiteral("scannerDone"));
  _done->setMinimumHeight(48);
  if (_continuous) {
    AppTheme::setProp(_done, "kind", QStringLiteral("amber"));
    _done->setIcon(AppIcons::icon(QStringLiteral("check"), AppTheme::color(AppTheme::amberInk), Qt::gray));
  } else {
    _done->setStyleSheet(QStringLiteral("QPushButton{color:white; background:transparent; border:1.4px solid white; border-radius:12px;}"));
  }
  connect(_done, &QPushButton::clicked, this, [this] { close(); });
  panelBox->addWidget(_result);
  panelBox->addWidget(_hint);
  panelBox->addWidget(_done);

  Beep::preload();
  retranslate();
  showResult();
  // Waits for the event loop, because a missing camera is told at once from start(). Called here,
  // the focus that cameraFailed gives the typed field would be taken back by scan(), which focuses
  // the page after making it.
  QTimer::singleShot(0, _camera, [this] { _camera->start(); });
}

void ScannerPage::retranslate() {
  _titleLabel->setText(tr(qPrintable(_title)));
  const QString doneOrCancel = _continuous ? tr("Done") : tr("Cancel");
  _closeButton->setToolTip(doneOrCancel);
  _switchButton->setToolTip(tr("Switch camera"));
  _typed->setPlaceholderText(tr("Type the code"));
  if (auto* use = _typed->findChild<QAction*>(QStringLiteral("useTypedCode"))) use->setToolTip(tr("Use this code"));
  _note->setText(tr("A USB or Bluetooth barcode scanner works anywhere on the screen."));
  _hint->setText(_continuous ? tr("Hold each barcode inside the frame. Items are added one after another.")
                             : tr("Hold the barcode inside the frame."));
  if (_continuous)
    _done->setText(_count == 0 ? tr("Done") : ::tr("Done ({n} added)", {{"n", _count}}));
  else
    _done->setText(tr("Cancel"));
  // The last message reads in the new language too.
  if (_last) layoutPanel();
}

namespace {
bool isBackKey(const QKeyEvent* k) {
  // Arrow keys carry KeypadModifier on macOS; left in, it would keep Alt+Left from matching.
  const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
  return (k->key() == Qt::Key_Escape && mods == Qt::NoModifier) || (k->key() == Qt::Key_Left && mods == Qt::AltModifier);
}
}  // namespace

bool ScannerPage::event(QEvent* event) {
  // The page covers the window: its back keys are its own, not a shortcut of the page beneath.
  if (event->type() == QEvent::ShortcutOverride && isBackKey(static_cast<QKeyEvent*>(event))) {
    // With the override accepted, Qt sends the key on as an ordinary press, and keyPressEvent
    // closes the page.
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void ScannerPage::keyPressEvent(QKeyEvent* event) {
  if (isBackKey(event)) {
    event->accept();
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ScannerPage::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void ScannerPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutPanel();
}

void ScannerPage::layoutPanel() {
  _stack->setGeometry(_body->rect());
  // A wrapped label is laid out at its hinted width; keep the room its real width needs.
  if (_errorLabel->width() > 0) _errorLabel->setMinimumHeight(_errorLabel->heightForWidth(_errorLabel->width()));
  const int w = qMin(520, _body->width() - 32);
  if (_last) {
    // Measured in bold because the style sheet from showResult() draws it bold; the 24 taken off
    // the width are its two side paddings of 12.
    QFont bold = _result->font();
    bold.setBold(true);
    _result->setText(twoLines(_last->shown(), QFontMetrics(bold), w - 24));
  }
  // Asked for after the text is set, since the text decides the height. In a 1000 x 700 body a
  // panel 120 high is 520 wide and sits at (240, 564).
  const int h = _panel->sizeHint().height();
  _panel->setFixedWidth(w);
  _panel->setGeometry((_body->width() - w) / 2, _body->height() - 16 - h, w, h);
  _panel->raise();
}

void ScannerPage::showResult() {
  _result->setVisible(bool(_last));
  _hint->setVisible(!_last && _cameraError.isEmpty());
  if (_last) {
    const QColor box = _last->ok ? QColor(22, 128, 80) : QColor(176, 38, 30);
    _result->setStyleSheet(QStringLiteral("QLabel{color:white; font-weight:bold; background:%1; border-radius:12px; padding:10px 12px;}")
                               .arg(box.name()));
    _result->setProperty("tone", _last->ok ? QStringLiteral("ok") : QStringLiteral("bad"));
  }
  _switchButton->setVisible(_cameraError.isEmpty());
  retranslate();
  // retranslate() lays the panel out only when there is a result; this call covers the hint.
  layoutPanel();
}

void ScannerPage::cameraFailed(const QString& error) {
  _cameraError = error;
  _errorLabel->setText(error);
  _stack->setCurrentWidget(_noCamera);
  showResult();
  _typed->setFocus();
}

void ScannerPage::handle(const QString& raw, bool typed) {
  const QString code = raw.trimmed();
  if (code.isEmpty() || _busy || _closing) return;
  // The camera sees the same barcode in picture after picture, so only its codes go through the
  // guard. It is asked after the busy test, so a code dropped there never reaches it.
  if (!typed && !_guard.accept(code, Clock::nowMs())) return;
  if (!_onCode) {
    Beep::ok();
    close(code);
    return;
  }
  _busy = true;
  QFuture<ScanResult> answer;
  try {
    answer = _onCode(code);
  } catch (...) {
    // A handler that throws at once is turned into a failed future, so both kinds of failure take
    // the one path that clears _busy.
    answer = QtFuture::makeExceptionalFuture<ScanResult>(std::current_exception());
  }
  Futures::whenDone(answer, this, [this, code](QFuture<ScanResult> f) {
    // Begins as a failure and is replaced only by a real answer, so an exception, a cancelled or
    // an empty future all read "Could not add ...". The function beside the text makes it anew in
    // the language of the moment.
    ScanResult result{false, filled(QStringLiteral("Could not add {code}. Try again."), {{QStringLiteral("code"), code}}),
                      [code] { return ::tr(QStringLiteral("Could not add {code}. Try again."), {{QStringLiteral("code"), code}}); }};
    try {
      Futures::rethrow(f);
      if (!f.isCanceled() && f.resultCount() > 0) result = f.result();
    } catch (...) {
    }
    _busy = false;
    // The page may have closed while the handler worked; then there is no beep and no message.
    if (_closing || !isVisible()) return;
    Beep::of(result);
    if (result.ok && !_continuous) {
      close(code);
      return;
    }
    _last = result;
    if (result.ok) ++_count;
    showResult();
  });
}

void ScannerPage::close(const QString& code) {
  // Closing twice would add a second result to the promise in Scanner::scan, so the signal goes
  // out once.
  if (_closing) return;
  _closing = true;
  emit closed(code);
}

// ---------------------------------------------------------------------------------------------
namespace {
// Keeps the page over the whole window while the window changes size.
class FillWindow : public QObject {
public:
  // A child of the page, so it is deleted with it, and Qt then drops the event filter; nobody has
  // to keep the pointer.
  FillWindow(QWidget* page, QWidget* window) : QObject(page), _page(page) {
    window->installEventFilter(this);
    page->setGeometry(window->rect());
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) _page->setGeometry(static_cast<QWidget*>(watched)->rect());
    return false;
  }

private:
  QWidget* _page;
};
}  // namespace

QFuture<QString> Scanner::scan(QWidget* context, const ScanOptions& options) {
  auto promise = std::make_shared<QPromise<QString>>();
  promise->start();
  QWidget* window = context ? context->window() : nullptr;
  if (!window) {
    promise->addResult(QString());
    promise->finish();
    return promise->future();
  }
  // Noted before the page takes the focus; the pointer is weak, as that widget may be gone when
  // the page closes.
  QPointer<QWidget> before = QApplication::focusWidget();
  auto* page = new ScannerPage(options.title, options.onCode, options.continuous, window);
  new FillWindow(page, window);
  page->show();
  page->raise();
  page->setFocus();
  // The page is hidden and the focus given back before the promise finishes, so whoever waits
  // finds the window as it was. The page goes by deleteLater, since the signal comes from inside
  // its own code.
  QObject::connect(page, &ScannerPage::closed, page, [promise, page, before](const QString& code) {
    page->hide();
    page->deleteLater();
    if (before) before->setFocus();
    promise->addResult(code);
    promise->finish();
  });
  // Catches a page destroyed without closing, as when its window goes, so the caller is not left
  // waiting. After a normal close the promise is already finished and must not be finished again.
  QObject::connect(page, &QObject::destroyed, [promise] {
    if (!promise->future().isFinished()) {
      promise->addResult(QString());
      promise->finish();
    }
  });
  return promise->future();
}

// ScanButton reaches the scanner through its static opener, so this has to run before a button can
// open it.
void Scanner::install() {
  ScanButton::opener = [](QWidget* context) { return Scanner::scan(context); };
}
