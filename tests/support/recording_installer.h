#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

#include "services/native_services.h"

// An installer launcher that records what it was asked to start instead of starting it.
class RecordingInstaller : public InstallerService {
public:
  struct Call {
    QString path;
    QStringList arguments;
  };
  bool runs = true;
  // Fails every start with this reason when not empty.
  QString refusal;
  QList<Call> calls;
  // Runs inside start(), when the process would begin.
  std::function<void(const Call&)> onStart;

  bool runsInstallers() const override { return runs; }
  bool start(const QString& path, const QStringList& arguments, QString* error) override {
    calls << Call{path, arguments};
    if (onStart) onStart(calls.last());
    if (refusal.isEmpty()) return true;
    if (error) *error = refusal;
    return false;
  }
};
