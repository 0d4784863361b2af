#pragma once

// Installs the system's implementations of the platform services, in a fixed order: sounds,
// camera, file chooser, secure token store, printing, sharing, links. Notifications are set up
// by the start-up sequence.
void registerNativePlugins();
