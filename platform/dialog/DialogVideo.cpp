#include "platform/dialog/DialogVideo.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>

namespace {

bool Named(const char* variable)
{
    const char* value = getenv(variable);
    return value && *value;
}

#if defined(__SANITIZE_ADDRESS__)
// SDL unloads the libraries video loaded when it stops; what their globals
// held would then be reported as leaked with no module to name. Keeping them
// loaded avoids that.
int PinLibrary(dl_phdr_info* info, size_t, void*)
{
    if (info->dlpi_name && info->dlpi_name[0])
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}
#endif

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
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(PinLibrary, nullptr);
#endif
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
