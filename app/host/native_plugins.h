#pragma once

// Installs the system's implementations of the platform services, in a fixed order: sounds,
// camera, file chooser, secure token store, printing, sharing, links. Notifications are set up
// by the start-up sequence.
void registerNativePlugins();

#include <functional>

#include "services/native_services.h"

class QPrinter;
class QWidget;

// The system print dialog's road on a printer the caller made: the dialog opens at `start`, and
// the pages follow the paper chosen in it. The system's printing runs it on a fresh printer.
// It opens without a parent, over parent's window, so the program's sheet does not reach it.
PrintService::Result printThroughDialog(QPrinter& printer, QWidget* parent, const QPageSize& start,
                                        const std::function<void(QPagedPaintDevice& device)>& paint);
