#pragma once
#include <QStringList>

#include "services/native_services.h"

// A sound player for tests: records each sound played, and each loaded when a list is given.
struct RecordingSounds : SoundPlayer {
  QStringList* played;
  QStringList* loaded;
  explicit RecordingSounds(QStringList* p, QStringList* l = nullptr) : played(p), loaded(l) {}
  void play(const QString& asset) override { played->append(asset); }
  void preload(const QString& asset) override {
    if (loaded) loaded->append(asset);
  }
};
