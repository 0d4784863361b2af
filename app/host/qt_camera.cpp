#include "host/qt_camera.h"

#include <QCamera>
#include <QCameraDevice>
#include <QElapsedTimer>
#include <QFile>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPromise>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <stdexcept>

namespace {
// How long a camera may take to give its first picture before it counts as not starting.
constexpr int kStartMs = 10000;
// The preview is shown at most this often; the page needs no more.
constexpr int kPreviewEveryMs = 60;

class QtCameraStream : public CameraStream {
public:
  explicit QtCameraStream(const QCameraDevice& device) {
    _camera = new QCamera(device, this);
    // The largest picture the camera offers: the bars of a small label need every pixel.
    QCameraFormat best;
    for (const QCameraFormat& f : device.videoFormats())
      if (best.isNull() || qint64(f.resolution().width()) * f.resolution().height() >
                               qint64(best.resolution().width()) * best.resolution().height())
        best = f;
    if (!best.isNull()) _camera->setCameraFormat(best);
    _capture = new QImageCapture(this);
    _capture->setQuality(QImageCapture::VeryHighQuality);
    _sink = new QVideoSink(this);
    _session.setCamera(_camera);
    _session.setImageCapture(_capture);
    _session.setVideoSink(_sink);
    connect(_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& f) {
      _size = f.size();
      if (_shown.isValid() && _shown.elapsed() < kPreviewEveryMs) return;
      _shown.start();
      emit frame(f.toImage());
    });
    connect(_capture, &QImageCapture::imageSaved, this, [this](int id, const QString& path) {
      auto p = _pending.take(id);
      if (!p) return;
      QFile file(path);
      if (file.open(QIODevice::ReadOnly)) {
        p->addResult(file.readAll());
      } else {
        p->setException(std::make_exception_ptr(std::runtime_error("the picture could not be read")));
      }
      file.remove();
      p->finish();
    });
    connect(_capture, &QImageCapture::errorOccurred, this, [this](int id, QImageCapture::Error, const QString& text) {
      auto p = _pending.take(id);
      if (!p) return;
      p->setException(std::make_exception_ptr(std::runtime_error(text.toStdString())));
      p->finish();
    });
  }
  ~QtCameraStream() override {
    for (auto& p : _pending) {
      p->setException(std::make_exception_ptr(std::runtime_error("the camera was released")));
      p->finish();
    }
    _camera->stop();
  }

  QCamera* camera() const { return _camera; }
  QSize previewSize() const override { return _size; }

  QFuture<QByteArray> still() override {
    auto p = std::make_shared<QPromise<QByteArray>>();
    p->start();
    if (!_capture->isReadyForCapture() || !_dir.isValid()) {
      p->setException(std::make_exception_ptr(std::runtime_error("the camera is not ready")));
      p->finish();
      return p->future();
    }
    const int id = _capture->captureToFile(_dir.filePath(QStringLiteral("still-%1.jpg").arg(++_count)));
    if (id < 0) {
      p->setException(std::make_exception_ptr(std::runtime_error("no picture was taken")));
      p->finish();
    } else {
      _pending.insert(id, p);
    }
    return p->future();
  }

private:
  QMediaCaptureSession _session;
  QCamera* _camera;
  QImageCapture* _capture;
  QVideoSink* _sink;
  QTemporaryDir _dir;
  QSize _size;
  QElapsedTimer _shown;
  int _count = 0;
  QHash<int, std::shared_ptr<QPromise<QByteArray>>> _pending;
};
}  // namespace

QStringList QtCamera::cameras() {
  QStringList out;
  for (const QCameraDevice& d : QMediaDevices::videoInputs()) out << d.description();
  return out;
}

QFuture<std::shared_ptr<CameraStream>> QtCamera::open(int index) {
  auto p = std::make_shared<QPromise<std::shared_ptr<CameraStream>>>();
  p->start();
  const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
  if (index < 0 || index >= devices.size()) {
    p->setException(std::make_exception_ptr(std::runtime_error("no such camera")));
    p->finish();
    return p->future();
  }
  // Held here until the camera started or failed; the page's copy is then the only one.
  struct Opening {
    std::shared_ptr<QPromise<std::shared_ptr<CameraStream>>> promise;
    std::shared_ptr<QtCameraStream> stream;
    void settle(bool ok, const QString& error) {
      if (!stream) return;
      if (ok) {
        promise->addResult(std::static_pointer_cast<CameraStream>(stream));
      } else {
        promise->setException(std::make_exception_ptr(std::runtime_error(error.toStdString())));
      }
      promise->finish();
      stream.reset();
    }
  };
  auto opening = std::make_shared<Opening>();
  opening->promise = p;
  opening->stream = std::shared_ptr<QtCameraStream>(new QtCameraStream(devices.at(index)),
                                                    [](QtCameraStream* s) { s->deleteLater(); });
  QtCameraStream* stream = opening->stream.get();
  QObject::connect(stream->camera(), &QCamera::activeChanged, stream, [opening](bool active) {
    if (active) opening->settle(true, {});
  });
  QObject::connect(stream->camera(), &QCamera::errorOccurred, stream,
                   [opening](QCamera::Error, const QString& text) { opening->settle(false, text); });
  QTimer::singleShot(kStartMs, stream, [opening]() { opening->settle(false, QStringLiteral("timed out")); });
  stream->camera()->start();
  return p->future();
}
