/*
 * Shows a one-button SDL message box, starting the dialog video before it and stopping it
 * afterwards.
 */
#include "platform/dialog/DialogMessageBox.h"

#include "platform/dialog/Cp1252.h"
#include "platform/dialog/DialogVideo.h"

#include <SDL.h>

#include <string>

bool __ShowDialogMessageBox(const char* caption, const char* text, int style)
{
    if (!__DialogVideoStart())
        return false;
    // Kept in locals because data only points at the converted texts while the box is open.
    const std::string title = Cp1252ToUtf8(caption ? caption : "");
    const std::string message = Cp1252ToUtf8(text ? text : "");
    SDL_MessageBoxButtonData button = {};
    button.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    button.buttonid = 1;
    button.text = "OK";
    SDL_MessageBoxData data = {};
    // Only these bits choose the icon: style 0x31 gives 0x30, a warning.
    const int icon = style & 0x70;
    data.flags = icon == 0x10 ? SDL_MESSAGEBOX_ERROR : icon == 0x30 ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
    data.title = title.c_str();
    data.message = message.c_str();
    data.numbuttons = 1;
    data.buttons = &button;
    int pressed = 0;
    // SDL returns 0 on success; a failure counts as not shown.
    const bool shown = SDL_ShowMessageBox(&data, &pressed) == 0;
    __DialogVideoStop();
    return shown;
}
