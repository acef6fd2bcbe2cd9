// Gamma ramps of windows.
#include "platform/window/Monitor.h"

#include "platform/window/Gdi.h"
#include "platform/window/WindowState.h"

#include <cstring>

namespace {

// GetDC(null) stands for the desktop; any other context is its window.
const HDC DesktopContext = reinterpret_cast<HDC>(static_cast<intptr_t>(-1));

void SetRamp(TWindowRecord* record, const WORD* ramp)
{
    // The ramp is three tables of the same size, one after the other. It is kept even when SDL
    // refuses it; gammaOnDesktop tells the two cases apart.
    memcpy(record->gamma, ramp, sizeof(record->gamma));
    record->gammaOnDesktop =
        SDL_SetWindowGammaRamp(record->sdl, record->gamma[0], record->gamma[1], record->gamma[2]) == 0;
}

} // namespace

HDC GetDC(HWND window)
{
    if (!window)
        return DesktopContext;
    if (!__FindWindow(window))
        return nullptr;
    // GDI draws into a copy of the client area as it is now.
    RECT client{};
    GetClientRect(window, &client);
    __OpenWindowContext(window, client.right - client.left, client.bottom - client.top);
    // The context is the window's handle under another type, which is how the ramp calls find the
    // window again.
    return reinterpret_cast<HDC>(window);
}

int ReleaseDC(HWND, HDC context)
{
    // Nothing is freed; a non-null context is all it takes to succeed.
    return context ? 1 : 0;
}

BOOL SetDeviceGammaRamp(HDC context, LPVOID ramp)
{
    if (!ramp)
        return FALSE;
    const WORD* entries = static_cast<const WORD*>(ramp);
    if (context == DesktopContext)
    {
        // The desktop's ramp goes to each window, and the call succeeds even if there are none or
        // SDL refuses.
        for (TWindowRecord* record : __WindowState().windows)
            SetRamp(record, entries);
        return TRUE;
    }
    TWindowRecord* record = __FindWindow(reinterpret_cast<HWND>(context));
    if (!record)
        return FALSE;
    SetRamp(record, entries);
    return TRUE;
}

BOOL GetDeviceGammaRamp(HDC context, LPVOID ramp)
{
    if (!ramp)
        return FALSE;
    TWindowRecord* record = nullptr;
    // The first window answers for the desktop.
    if (context == DesktopContext)
        record = __WindowState().windows.empty() ? nullptr : __WindowState().windows.front();
    else
        record = __FindWindow(reinterpret_cast<HWND>(context));
    if (!record)
    {
        if (context != DesktopContext)
            return FALSE;
        // With no window the desktop reports the identity ramp: 257 spreads 0..255 over the full
        // 16 bits, as 255 * 257 = 65535.
        WORD* entries = static_cast<WORD*>(ramp);
        for (int channel = 0; channel < 3; ++channel)
            for (int i = 0; i < 256; ++i)
                entries[channel * 256 + i] = static_cast<WORD>(i * 257);
        return TRUE;
    }
    memcpy(ramp, record->gamma, sizeof(record->gamma));
    return TRUE;
}

bool __GetWindowGammaRamp(HWND window, TGammaRamp* ramp)
{
    TWindowRecord* record = __FindWindow(window);
    if (!record)
        return false;
    if (ramp)
        memcpy(ramp, record->gamma, sizeof(record->gamma));
    // False can also mean that the ramp was copied but SDL did not take it.
    return record->gammaOnDesktop;
}
