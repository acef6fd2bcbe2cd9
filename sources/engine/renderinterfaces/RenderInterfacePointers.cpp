// The global pointers of the device and of the render interfaces that the
// engine runtime calls (the console draws through the canvas and the fonts)
// live with the engine runtime, which calls them without linking the render
// library.
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/renderinterfaces/TFontManager.h"
#include "engine/renderinterfaces/TViewportManager.h"

TDeviceManager* g_DeviceManager = nullptr;
TCanvasManager* g_CanvasManager = nullptr;
TFontManager* g_FontManager = nullptr;
TViewportManager* g_ViewportManager = nullptr;
