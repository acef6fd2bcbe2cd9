/*
 * Turns a Win32-style message box request into an SDL one and brings the answer back as a Win32
 * button id. Both public forms convert their texts to UTF-8, put "Error" in place of a null
 * caption and meet in Show. Show logs the box, works out the button list and default from the type
 * bits, and then either answers at once without a desktop or blocks in SDL until the box closes.
 */
#include "platform/window/MessageBox.h"

#include "core/system/TSystemLog.h"
#include "core/system/WideText.h"
#include "platform/window/WindowState.h"
#include "platform/window/WindowSystem.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The order matters: the default-button number in the type counts along this list. Unlisted values
// of the low four bits give a lone OK.
std::vector<int> ButtonsOf(UINT type)
{
    switch (type & 0x0F)
    {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

// Indexed by answer id, so the table must keep the order of IDOK (1) to IDNO (7).
const char* ButtonText(int id)
{
    static const char* const texts[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
    return texts[id];
}

std::string NarrowToUtf8(const char* text)
{
    if (!text)
        return std::string();
    int length = 0;
    while (text[length])
        ++length;
    // One UTF-16 unit per byte is enough for a single-byte code page; the extra unit holds the
    // terminator.
    std::u16string wide(static_cast<size_t>(length) + 1, u'\0');
    __ToWide(wide.data(), length + 1, text, length);
    return __ToUtf8(wide.c_str());
}

int Show(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    fprintf(stderr, "[%s]\n%s\n", caption.c_str(), text.c_str());
    fflush(stderr);
    const std::vector<int> buttons = ButtonsOf(type);
    // MB_DEFBUTTON2 (0x0100) gives index 1. An index past the list, such as MB_DEFBUTTON3 with
    // Yes/No, falls back to the first button.
    size_t preferred = (type & 0x0F00) >> 8;
    if (preferred >= buttons.size())
        preferred = 0;
    if (!__WindowSystemHasDesktop())
        return buttons[preferred];

    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        Uint32 flags = 0;
        if (i == preferred)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (buttons[i] == IDCANCEL || buttons[i] == IDNO || (buttons.size() == 1))
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        // The Win32 id doubles as SDL's button id, so the pressed value needs no mapping back.
        data.push_back(SDL_MessageBoxButtonData{flags, buttons[i], ButtonText(buttons[i])});
    }
    Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
    switch (type & 0xF0)
    {
    case MB_ICONERROR:
        kind = SDL_MESSAGEBOX_ERROR;
        break;
    case MB_ICONWARNING:
        kind = SDL_MESSAGEBOX_WARNING;
        break;
    default:
        break;
    }
    const SDL_MessageBoxData box{kind,
                                 __GetSDLWindow(owner),
                                 caption.c_str(),
                                 text.c_str(),
                                 static_cast<int>(data.size()),
                                 data.data(),
                                 nullptr};
    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
    {
        LOG_ERROR("MessageBox(): error: ", "unable to show a message box: %s", SDL_GetError());
        return 0;
    }
    // Closing the box without a button is its escape button.
    return pressed >= 0 ? pressed : (buttons.size() == 1 ? IDOK : IDCANCEL);
}

} // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    return Show(owner, NarrowToUtf8(text), NarrowToUtf8(caption ? caption : "Error"), type);
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    return Show(owner, __ToUtf8(text), caption ? __ToUtf8(caption) : std::string("Error"), type);
}
