#include "platform/dialog/DialogVideo.h"

#include "platform/shared/LoadedLibraries.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool Named(const char* variable)
{
    const char* value = getenv(variable);
    return value && *value;
}

} // namespace

bool __DialogVideoStart()
{
    if (!Named("SDL_VIDEODRIVER") && !Named("DISPLAY") && !Named("WAYLAND_DISPLAY"))
    {
        fprintf(stderr, "Dialog: no display\n");
        return false;
    }
    // Dialogs are drawn in software: the window's own framebuffer takes the
    // pixels, with no graphics library in between.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        fprintf(stderr, "Dialog: no display (%s)\n", SDL_GetError());
        return false;
    }
    return true;
}

void __DialogVideoStop()
{
    __PinLoadedLibraries();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
