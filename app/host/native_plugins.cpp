#include "host/native_plugins.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHash>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QSet>
#include <QSoundEffect>
#include <QUrl>
#include <QWidget>

#include "host/qt_camera.h"
#include "services/links.h"
#include "services/native_services.h"
#include "services/session.h"
#include "services/token_store.h"

namespace {
class QtSounds : public SoundPlayer {
public:
  void play(const QString& asset) override {
    QSoundEffect* e = effect(asset);
    e->stop();
    e->play();
  }
  void preload(const QString& asset) override { effect(asset); }

private:
  // One effect per sound, loaded once and kept; a missing audio device only means silence.
  QSoundEffect* effect(const QString& asset) {
    QSoundEffect*& e = _effects[asset];
    if (!e) {
      e = new QSoundEffect();
      e->setSource(QUrl(QStringLiteral("qrc:/") + asset));
    }
    return e;
  }

  QHash<QString, QSoundEffect*> _effects;
};

QWidget* windowOf(QObject* context) {
  auto* w = qobject_cast<QWidget*>(context);
  return w ? w->window() : nullptr;
}

// Centres a dialog over a window as the dialog shows, at the size it has then. Sizing it
// beforehand would fix its size before it has filled itself (the print dialog adds "Print to
// File (PDF)" to its printers only as it shows), and a window sized once keeps that size.
class CentreOver : public QObject {
public:
  CentreOver(QWidget* dialog, QWidget* over) : QObject(dialog), _over(over) { dialog->installEventFilter(this); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && _over) {
      auto* dialog = static_cast<QWidget*>(watched);
      dialog->move(_over->frameGeometry().center() - dialog->rect().center());
    }
    return false;
  }

private:
  QPointer<QWidget> _over;
};

// Platform dialogs open without a parent, so they do not take the program's sheet from its
// window; being modal to the whole program, they still keep the user from the window below,
// and they open centred over it.
void overWindow(QDialog& dialog, QObject* context) {
  dialog.setWindowModality(Qt::ApplicationModal);
  if (QWidget* w = windowOf(context)) new CentreOver(&dialog, w);
}

class QtFiles : public FileSelector {
public:
  QString openFile(QObject* context, const QString& title, const QString& filter) override {
    QFileDialog dialog(nullptr, title, QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    overWindow(dialog, context);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
  }
};

class QtPrinting : public PrintService {
public:
  Result print(QObject* context, const QString& name, const QPageSize& startPage,
               const std::function<void(QPagedPaintDevice&)>& paint) override {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(name);
    return printThroughDialog(printer, windowOf(context), startPage, paint);
  }
};

#ifdef Q_OS_WIN
// The setup program runs on after this program ends, so it is started detached.
class QtInstaller : public InstallerService {
public:
  bool runsInstallers() const override { return true; }
  bool start(const QString& path, const QStringList& arguments, QString* error) override {
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    if (process.startDetached()) return true;
    if (error) *error = process.errorString();
    return false;
  }
};
#endif
}  // namespace

namespace {
// Sees what the person does in the print dialog's paper settings while it is open: only a paper
// chosen there, or a size typed there, replaces the paper the document starts on.
class PaperWatch : public QObject {
public:
  explicit PaperWatch(bool* chosen) : _chosen(chosen) { qApp->installEventFilter(this); }
  ~PaperWatch() override { qApp->removeEventFilter(this); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || _seen.contains(watched)) return false;
    const QString name = watched->objectName();
    if (auto* size = qobject_cast<QComboBox*>(watched); size && name == QLatin1String("pageSizeCombo")) {
      _seen << watched;
      connect(size, &QComboBox::activated, this, [this] { *_chosen = true; });
    } else if (auto* typed = qobject_cast<QDoubleSpinBox*>(watched);
               typed && (name == QLatin1String("pageWidth") || name == QLatin1String("pageHeight"))) {
      _seen << watched;
      connect(typed, &QDoubleSpinBox::valueChanged, this, [this, typed] {
        if (typed->hasFocus()) *_chosen = true;
      });
    }
    return false;
  }

private:
  bool* _chosen;
  QSet<QObject*> _seen;
};
}  // namespace

PrintService::Result printThroughDialog(QPrinter& printer, QWidget* parent, const QPageSize& start,
                                        const std::function<void(QPagedPaintDevice&)>& paint) {
  printer.setPageSize(start);
  QPrintDialog dialog(&printer, nullptr);
  overWindow(dialog, parent);
  // The dialog puts its printer's default paper in place of a size its list lacks (a roll as long
  // as the receipt): when the dialog is merely accepted, and again when its paper settings are
  // opened and closed with OK. The starting paper stands unless the person chose another there.
  bool paperChosen = false;
  const PaperWatch watch(&paperChosen);
  if (dialog.exec() != QDialog::Accepted) return PrintService::Result::cancelled;
  if (!paperChosen && !printer.pageLayout().pageSize().isEquivalentTo(start)) printer.setPageSize(start);
  paint(printer);
  return printer.printerState() == QPrinter::Error ? PrintService::Result::failed : PrintService::Result::printed;
}

void registerNativePlugins() {
  NativeServices::setSounds(std::make_unique<QtSounds>());
  NativeServices::setCamera(std::make_unique<QtCamera>());
  NativeServices::setFiles(std::make_unique<QtFiles>());
  Session::instance().setTokenStore(std::make_unique<KeychainTokenStore>());
  NativeServices::setPrinting(std::make_unique<QtPrinting>());
#ifdef Q_OS_WIN
  NativeServices::setInstaller(std::make_unique<QtInstaller>());
#endif
  // Sharing saves the file and opens its folder through the link rules (the default).
  Links::opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  NativeServices::markInstalled();
}
