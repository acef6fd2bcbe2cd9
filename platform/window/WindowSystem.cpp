#include "platform/window/WindowSystem.h"

#include "core/system/TSystemLog.h"
#include "platform/shared/LoadedLibraries.h"
#include "platform/window/RawInputState.h"
#include "platform/window/WindowState.h"

#include <cstdlib>
#include <cstring>

namespace {

int g_Uses = 0;

// Without a driver named, a desktop named by the environment is used, and
// the headless driver otherwise; SDL alone would try X11 first and fail
// noisily where there is none.
void ChooseVideoDriver()
{
    const char* named = getenv("SDL_VIDEODRIVER");
    if (named && *named)
        return;
    const char* display = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    if ((display && *display) || (wayland && *wayland))
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    else
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}

} // namespace

void __InstallDesktopHooks();
void __RemoveDesktopHooks();

bool __WindowSystemStart()
{
    if (g_Uses > 0)
    {
        ++g_Uses;
        return true;
    }
    ChooseVideoDriver();
    // Closing the last window is a WM_CLOSE like any other, not a request to
    // quit; SDL's quit request is kept for SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        LOG_ERROR("__WindowSystemStart(): error: ", "unable to start the video system: %s", SDL_GetError());
        return false;
    }
    g_Uses = 1;
    LOG_PRINT("__WindowSystemStart(): ", "video driver '%s'", SDL_GetCurrentVideoDriver());
    if (__WindowSystemHasDesktop())
        __InstallDesktopHooks();
    return true;
}

void __WindowSystemStop()
{
    if (g_Uses <= 0)
        return;
    if (--g_Uses > 0)
        return;
    __RemoveDesktopHooks();
    __ResetRawInput();
    __PinLoadedLibraries();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool __WindowSystemRunning()
{
    return g_Uses > 0;
}

bool __WindowSystemHasDesktop()
{
    if (g_Uses <= 0)
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        return false;
    return strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0 && strcmp(driver, "evdev") != 0;
}

SDL_Window* __GetSDLWindow(HWND window)
{
    TWindowRecord* record = __FindWindow(window);
    return record ? record->sdl : nullptr;
}

HWND __GetWindowOfSDLWindow(SDL_Window* window)
{
    if (!window)
        return nullptr;
    TWindowRecord* record = __FindWindowBySDLId(SDL_GetWindowID(window));
    return record ? __HandleOf(record) : nullptr;
}

void __SetSizeMoveSettleTime(uint32_t milliseconds)
{
    __WindowState().sizeMoveSettleTime = milliseconds;
}
