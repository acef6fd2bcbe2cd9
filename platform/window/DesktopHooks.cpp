// What the core reaches of the desktop: its clipboard and its message boxes.
#include "core/system/Clipboard.h"
#include "core/system/SystemServices.h"
#include "core/system/WideText.h"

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
    if (__ToWide(utf16.data(), length + 1, text, length) != 0)
        return std::string(text);
    std::string result(static_cast<size_t>(length) * 3 + 1, '\0');
    const int written = __Utf16ToUtf8(result.data(), static_cast<int>(result.size()), utf16.c_str());
    result.resize(written < 0 ? 0 : static_cast<size_t>(written));
    return result;
}

void ShowDesktopBox(const char* caption, const char* text)
{
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, ToUtf8(caption).c_str(), ToUtf8(text).c_str(), nullptr);
}

} // namespace

void __InstallDesktopHooks()
{
    __SetClipboardHooks(&g_DesktopClipboard);
    __SetErrorBoxHook(ShowDesktopBox);
}

void __RemoveDesktopHooks()
{
    __SetClipboardHooks(nullptr);
    __SetErrorBoxHook(nullptr);
}
