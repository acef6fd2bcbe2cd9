// The device manager's global pointer lives with the engine runtime, which
// calls the device through it without linking the render library.
#include "engine/render/TDeviceManager.h"

TDeviceManager* g_DeviceManager = nullptr;
