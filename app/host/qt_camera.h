#pragma once
#include "services/native_services.h"

// The system's cameras through Qt Multimedia.
class QtCamera : public CameraService {
public:
  QStringList cameras() override;
  QFuture<std::shared_ptr<CameraStream>> open(int index) override;
};
