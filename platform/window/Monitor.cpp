// Monitors and their display modes, and full screen.
#include "platform/window/Monitor.h"

#include "core/system/TSystemLog.h"
#include "platform/window/WindowState.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The right and bottom edges lie just outside the area: a display 1920 wide at x 1920 gives left
// 1920 and right 3840.
RECT ToRect(const SDL_Rect& area)
{
    return RECT{area.x, area.y, area.x + area.w, area.y + area.h};
}

// The area starts zeroed, so a failed query yields an empty rectangle.
RECT DisplayRect(int display)
{
    SDL_Rect area{};
    SDL_GetDisplayBounds(display, &area);
    return ToRect(area);
}

// The squared distance from a point to a rectangle (0 inside).
long long DistanceTo(const RECT& rect, POINT point)
{
    // The right edge is already outside, hence the + 1: for a rectangle from 0 to 1920, x 1919 is
    // at distance 0 and x 1920 at distance 1.
    const long long dx = point.x < rect.left ? rect.left - point.x : point.x >= rect.right ? point.x - rect.right + 1 : 0;
    const long long dy = point.y < rect.top ? rect.top - point.y : point.y >= rect.bottom ? point.y - rect.bottom + 1 : 0;
    return dx * dx + dy * dy;
}

// Finds the display closest to the point; flags matter only when the point lies on no display.
// With equal distances the lower display number wins, because a later one must be strictly closer.
HMONITOR ByDistance(POINT point, DWORD flags)
{
    const int count = __GetMonitorCount();
    int best = -1;
    long long bestDistance = LLONG_MAX;
    for (int display = 0; display < count; ++display)
    {
        const long long distance = DistanceTo(DisplayRect(display), point);
        if (distance < bestDistance)
        {
            best = display;
            bestDistance = distance;
        }
    }
    if (best < 0)
        return nullptr;
    if (bestDistance == 0 || flags == MONITOR_DEFAULTTONEAREST)
        return __GetMonitorOfDisplay(best);
    return flags == MONITOR_DEFAULTTOPRIMARY ? __GetMonitorOfDisplay(0) : nullptr;
}

// The caller's buffer must hold CCHDEVICENAME characters. Display 0 becomes DISPLAY1.
void DeviceName(int display, char* name)
{
    snprintf(name, CCHDEVICENAME, "\\\\.\\DISPLAY%d", display + 1);
}

// The display a device name stands for; null is the primary one.
int DisplayOfDeviceName(LPCWSTR deviceName)
{
    if (!deviceName)
        return 0;
    char name[CCHDEVICENAME];
    for (int display = 0; display < __GetMonitorCount(); ++display)
    {
        DeviceName(display, name);
        int i = 0;
        while (name[i] && deviceName[i] == static_cast<char16_t>(name[i]))
            ++i;
        // Both strings must end together. Otherwise DISPLAY1 would also match a request for
        // DISPLAY10. The comparison is case-sensitive.
        if (!name[i] && !deviceName[i])
            return display;
    }
    // __EnumDisplayModes refuses a negative display, so an unknown name ends there as FALSE.
    return -1;
}

void FillMode(int display, const SDL_DisplayMode& sdlMode, DEVMODEW* mode)
{
    *mode = DEVMODEW{};
    char name[CCHDEVICENAME];
    DeviceName(display, name);
    // The terminator is not copied; the record was cleared above and the name is shorter than the
    // field.
    for (int i = 0; name[i]; ++i)
        mode->dmDeviceName[i] = static_cast<WCHAR>(name[i]);
    mode->dmSize = sizeof(DEVMODEW);
    mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY | DM_DISPLAYFLAGS | DM_POSITION;
    SDL_Rect bounds{};
    SDL_GetDisplayBounds(display, &bounds);
    // The display's place on the virtual desktop, which can be negative for one left of or above
    // the primary.
    mode->dmPosition = POINT{bounds.x, bounds.y};
    // Counts storage rather than colour bits: a format with 24 colour bits in four bytes is
    // reported as 32.
    mode->dmBitsPerPel = SDL_BYTESPERPIXEL(sdlMode.format) * 8;
    mode->dmPelsWidth = static_cast<DWORD>(sdlMode.w);
    mode->dmPelsHeight = static_cast<DWORD>(sdlMode.h);
    mode->dmDisplayFrequency = sdlMode.refresh_rate > 0 ? static_cast<DWORD>(sdlMode.refresh_rate) : 60;
}

// The display's modes, largest first: the driver's list without entries of
// no size (the headless driver lists one), and the desktop mode always.
std::vector<SDL_DisplayMode> ModesOf(int display)
{
    std::vector<SDL_DisplayMode> modes;
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(display, i, &mode) == 0 && mode.w > 0 && mode.h > 0)
            modes.push_back(mode);
    }
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(display, &desktop) == 0 && desktop.w > 0 && desktop.h > 0)
    {
        bool listed = false;
        // Pixel format is left out of the comparison, so a desktop mode differing only in format
        // counts as listed.
        for (const SDL_DisplayMode& mode : modes)
            listed = listed || (mode.w == desktop.w && mode.h == desktop.h && mode.refresh_rate == desktop.refresh_rate);
        if (!listed)
        {
            // Goes before the first smaller mode, which keeps the list largest first: 1920x1080
            // lands between 2560x1440 and 1280x720. Among modes of its own size it comes last.
            auto place = std::find_if(modes.begin(), modes.end(), [&](const SDL_DisplayMode& mode) {
                return mode.w < desktop.w || (mode.w == desktop.w && mode.h < desktop.h);
            });
            modes.insert(place, desktop);
        }
    }
    return modes;
}

} // namespace

int __GetMonitorCount()
{
    if (!__WindowSystemRunning())
        return 0;
    // SDL reports an error as a negative count, which becomes no displays.
    return std::max(0, SDL_GetNumVideoDisplays());
}

// The offset of one keeps display 0 from having a null handle, which stands for no monitor.
HMONITOR __GetMonitorOfDisplay(int display)
{
    if (display < 0 || display >= __GetMonitorCount())
        return nullptr;
    return reinterpret_cast<HMONITOR>(static_cast<intptr_t>(display + 1));
}

// A null handle becomes -1 here and fails the range check like any other unknown handle.
int __GetDisplayOfMonitor(HMONITOR monitor)
{
    const intptr_t display = reinterpret_cast<intptr_t>(monitor) - 1;
    if (display < 0 || display >= __GetMonitorCount())
        return -1;
    return static_cast<int>(display);
}

RECT __VirtualScreenRect()
{
    const int count = __GetMonitorCount();
    if (count == 0)
        return RECT{};
    // Starts from a real display, since an empty rectangle would pull the point 0,0 into the
    // result. A primary from 0 to 1920 with a neighbour from -1280 to 0 gives -1280 to 1920.
    RECT all = DisplayRect(0);
    for (int display = 1; display < count; ++display)
    {
        const RECT rect = DisplayRect(display);
        all = RECT{std::min(all.left, rect.left), std::min(all.top, rect.top), std::max(all.right, rect.right),
                   std::max(all.bottom, rect.bottom)};
    }
    return all;
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags)
{
    TWindowRecord* record = __FindWindow(window);
    // With no rectangle to measure from, an unknown window gets the primary display for the
    // nearest flag too.
    if (!record)
        return flags == MONITOR_DEFAULTTONULL ? nullptr : __GetMonitorOfDisplay(0);
    RECT rect;
    GetWindowRect(window, &rect);
    return MonitorFromRect(&rect, flags);
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    return ByDistance(point, flags);
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags)
{
    if (!rect)
        return nullptr;
    // The monitor sharing the largest area with the rectangle; without one,
    // the nearest to its centre.
    int best = -1;
    long long bestArea = 0;
    for (int display = 0; display < __GetMonitorCount(); ++display)
    {
        const RECT screen = DisplayRect(display);
        const long long width = std::min(rect->right, screen.right) - std::max(rect->left, screen.left);
        const long long height = std::min(rect->bottom, screen.bottom) - std::max(rect->top, screen.top);
        // Both sides are tested because two negative ones would multiply to a positive area. On
        // equal areas the lower display number stays.
        if (width > 0 && height > 0 && width * height > bestArea)
        {
            best = display;
            bestArea = width * height;
        }
    }
    if (best >= 0)
        return __GetMonitorOfDisplay(best);
    // An empty rectangle also comes here, having no area to share. If its centre is on a display,
    // that display is returned whatever the flags say.
    return ByDistance(POINT{(rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2}, flags);
}

// The caller must set cbSize first; any size other than the two known ones is refused before the
// record is written.
BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info)
{
    const int display = __GetDisplayOfMonitor(monitor);
    if (display < 0 || !info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXA)))
        return FALSE;
    SDL_Rect usable{};
    info->rcMonitor = DisplayRect(display);
    // Without usable bounds from SDL the work area is the whole monitor.
    info->rcWork = SDL_GetDisplayUsableBounds(display, &usable) == 0 ? ToRect(usable) : info->rcMonitor;
    info->dwFlags = display == 0 ? MONITORINFOF_PRIMARY : 0;
    if (info->cbSize == sizeof(MONITORINFOEXA))
        DeviceName(display, static_cast<MONITORINFOEXA*>(info)->szDevice);
    return TRUE;
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info)
{
    if (!info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW)))
        return FALSE;
    const DWORD size = info->cbSize;
    // Borrows the narrow form for the common fields. It would refuse the size of the wide record,
    // so it is shown the plain size, and the caller's value is put back whether or not the call
    // succeeds.
    info->cbSize = sizeof(MONITORINFO);
    const BOOL found = GetMonitorInfoA(monitor, info);
    info->cbSize = size;
    if (found && size == sizeof(MONITORINFOEXW))
    {
        char name[CCHDEVICENAME];
        DeviceName(__GetDisplayOfMonitor(monitor), name);
        MONITORINFOEXW* wide = static_cast<MONITORINFOEXW*>(info);
        int i = 0;
        for (; name[i]; ++i)
            wide->szDevice[i] = static_cast<WCHAR>(name[i]);
        wide->szDevice[i] = 0;
    }
    return found;
}

int __GetDisplayModeCount(int display)
{
    if (display < 0 || display >= __GetMonitorCount())
        return 0;
    // Counts the same list that __EnumDisplayModes indexes, so valid mode numbers run from 0 to
    // this count minus 1.
    return static_cast<int>(ModesOf(display).size());
}

BOOL __EnumDisplayModes(int display, DWORD modeNumber, DEVMODEW* mode)
{
    if (!mode || display < 0 || display >= __GetMonitorCount())
        return FALSE;
    SDL_DisplayMode sdlMode{};
    int result;
    // The two special numbers are the highest DWORD values, so they are picked out before the
    // number is used as an index.
    if (modeNumber == ENUM_CURRENT_SETTINGS)
        result = SDL_GetCurrentDisplayMode(display, &sdlMode);
    else if (modeNumber == ENUM_REGISTRY_SETTINGS)
        result = SDL_GetDesktopDisplayMode(display, &sdlMode);
    else
    {
        // The list is built anew on each call, so a caller stepping through the numbers sees
        // display changes between calls.
        const std::vector<SDL_DisplayMode> modes = ModesOf(display);
        if (modeNumber >= modes.size())
            return FALSE;
        sdlMode = modes[modeNumber];
        result = 0;
    }
    if (result != 0)
        return FALSE;
    FillMode(display, sdlMode, mode);
    return TRUE;
}

BOOL EnumDisplaySettingsW(LPCWSTR deviceName, DWORD modeNumber, DEVMODEW* mode)
{
    return __EnumDisplayModes(DisplayOfDeviceName(deviceName), modeNumber, mode);
}

LONG __SetFullScreenMode(HWND window, const DEVMODEW* mode)
{
    TWindowRecord* record = __FindWindow(window);
    if (!record)
        return DISP_CHANGE_FAILED;
    if (!mode)
    {
        // For a window that is not full screen, a null mode changes nothing and only reports its
        // place.
        if (record->fullScreen)
        {
            SDL_SetWindowFullscreen(record->sdl, 0);
            record->fullScreen = false;
            // Back to the window rectangle it had before.
            const RECT frame = __FrameOf(record);
            // normalRect includes the frame, while SDL places and sizes the client area. With
            // 8-pixel side frames, a rectangle from 100 to 916 gives a client area at 108, 800
            // wide. Sizes are held to at least 1, as SDL refuses zero or less.
            const RECT& normal = record->normalRect;
            SDL_SetWindowPosition(record->sdl, normal.left + frame.left, normal.top + frame.top);
            SDL_SetWindowSize(record->sdl, std::max(1, static_cast<int>(normal.right - normal.left - frame.left - frame.right)),
                              std::max(1, static_cast<int>(normal.bottom - normal.top - frame.top - frame.bottom)));
        }
        __ReportPlace(window);
        return DISP_CHANGE_SUCCESSFUL;
    }
    // SDL gives a negative index on failure; the primary display is used then.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(record->sdl));
    // A mode of the wanted size, at the refresh rate nearest the one asked
    // (any, when none is asked).
    const int width = static_cast<int>(mode->dmPelsWidth);
    const int height = static_cast<int>(mode->dmPelsHeight);
    const int refresh = static_cast<int>(mode->dmDisplayFrequency);
    const SDL_DisplayMode* chosenMode = nullptr;
    const std::vector<SDL_DisplayMode> modes = ModesOf(display);
    for (const SDL_DisplayMode& candidate : modes)
    {
        if (candidate.w != width || candidate.h != height)
            continue;
        const int rate = candidate.refresh_rate > 0 ? candidate.refresh_rate : 60;
        const int best = chosenMode ? (chosenMode->refresh_rate > 0 ? chosenMode->refresh_rate : 60) : 0;
        // The first mode of the right size is taken, then replaced only by a strictly closer rate.
        // Asked for 75 with 144 and 60 listed, 144 is taken first (69 away) and 60 replaces it (15
        // away). With no rate asked, the first stays.
        if (!chosenMode || (refresh > 0 && abs(rate - refresh) < abs(best - refresh)))
            chosenMode = &candidate;
    }
    // Size must match exactly; there is no fallback to a neighbouring size, and the window is left
    // as it was.
    if (!chosenMode)
    {
        LOG_ERROR("__SetFullScreenMode(): error: ", "display %d has no mode of %dx%d", display, width, height);
        return DISP_CHANGE_BADMODE;
    }
    SDL_DisplayMode chosen = *chosenMode;
    // Saved only when coming from a window. Changing from one full-screen mode to another would
    // otherwise overwrite the rectangle to return to with a full-screen one.
    if (!record->fullScreen)
        GetWindowRect(window, &record->normalRect);
    // The mode is set first because SDL switches the display to the window's stored mode on
    // entering full screen. The flag in the record changes only after both calls succeed.
    if (SDL_SetWindowDisplayMode(record->sdl, &chosen) != 0 ||
        SDL_SetWindowFullscreen(record->sdl, SDL_WINDOW_FULLSCREEN) != 0)
    {
        LOG_ERROR("__SetFullScreenMode(): error: ", "unable to show the window full screen at %dx%d: %s", chosen.w,
                  chosen.h, SDL_GetError());
        return DISP_CHANGE_FAILED;
    }
    record->fullScreen = true;
    // Drivers that leave the window's size to the desktop get it here.
    int shownWidth = 0, shownHeight = 0;
    SDL_GetWindowSize(record->sdl, &shownWidth, &shownHeight);
    if (shownWidth != chosen.w || shownHeight != chosen.h)
        SDL_SetWindowSize(record->sdl, chosen.w, chosen.h);
    __ReportPlace(window);
    return DISP_CHANGE_SUCCESSFUL;
}

// An unknown window counts as not full screen.
bool __IsFullScreen(HWND window)
{
    TWindowRecord* record = __FindWindow(window);
    return record && record->fullScreen;
}
