// What the core reaches of the desktop: its clipboard and its message boxes.
#include "core/system/Clipboard.h"
#include "core/system/MessageBox.h"
#include "core/system/TSystemLog.h"
#include "core/system/WideText.h"
#include "platform/window/WindowSystem.h"

#include <SDL.h>
#include <string>

namespace {

bool GetDesktopText(std::string& text)
{
    if (!SDL_HasClipboardText())
        return false;
    char* held = SDL_GetClipboardText();
    if (!held)
        return false;
    // The buffer belongs to the caller, so it is copied before being freed.
    text = held;
    SDL_free(held);
    return true;
}

void SetDesktopText(const char* text)
{
    SDL_SetClipboardText(text ? text : "");
}

const TClipboardHooks g_DesktopClipboard{GetDesktopText, SetDesktopText};

// The core's texts are in the system code page; SDL speaks UTF-8.
std::string ToUtf8(const char* text)
{
    int length = 0;
    while (text[length])
        ++length;
    std::u16string utf16(static_cast<size_t>(length) + 1, u'\0');
    // A failed conversion hands the text on unchanged.
    if (__ToWide(utf16.data(), length + 1, text, length) != 0)
        return std::string(text);
    // One UTF-16 unit takes at most three UTF-8 bytes (a surrogate pair takes four for two), so
    // three euro signs need 9 bytes plus the terminator and fit exactly.
    std::string result(static_cast<size_t>(length) * 3 + 1, '\0');
    const int written = __Utf16ToUtf8(result.data(), static_cast<int>(result.size()), utf16.c_str());
    result.resize(written < 0 ? 0 : static_cast<size_t>(written));
    return result;
}

bool ShowSDLBox(const char* caption, const char* text, int style)
{
    Uint32 kind = SDL_MESSAGEBOX_ERROR;
    // The icon sits in bits 4 to 7 of the style; the mask drops the rest, and a style with none of
    // these icons shows as an error.
    if ((style & 0xF0) == MessageBoxIconWarning)
        kind = SDL_MESSAGEBOX_WARNING;
    else if ((style & 0xF0) == MessageBoxIconInformation || (style & 0xF0) == MessageBoxIconQuestion)
        kind = SDL_MESSAGEBOX_INFORMATION;
    if (SDL_ShowSimpleMessageBox(kind, ToUtf8(caption).c_str(), ToUtf8(text).c_str(), nullptr) == 0)
        return true;
    // On X11 the box needs the server's core fonts (xfonts-base) or zenity.
    LOG_ERROR("ShowDesktopBox(): error: ", "the desktop cannot show the box '%s': %s", caption, SDL_GetError());
    return false;
}

TDesktopBoxShower g_Shower = ShowSDLBox;

// Installed as the hook in place of the shower itself, so that __SetDesktopBoxShower also takes
// effect after the hooks are in.
bool ShowDesktopBox(const char* caption, const char* text, int style)
{
    return g_Shower(caption, text, style);
}

} // namespace

void __SetDesktopBoxShower(TDesktopBoxShower shower)
{
    // Null puts the SDL box back.
    g_Shower = shower ? shower : ShowSDLBox;
}

void __InstallDesktopHooks()
{
    __SetClipboardHooks(&g_DesktopClipboard);
    g_MessageBoxHook = ShowDesktopBox;
}

void __RemoveDesktopHooks()
{
    __SetClipboardHooks(nullptr);
    g_MessageBoxHook = nullptr;
}
