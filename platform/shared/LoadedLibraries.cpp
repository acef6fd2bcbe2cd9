/*
 * In address sanitizer builds, reopens each named loaded module with a flag that forbids unloading
 * it.
 */
#include "platform/shared/LoadedLibraries.h"

#include <dlfcn.h>
#include <link.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
int PinLibrary(dl_phdr_info* info, size_t, void*)
{
    if (info->dlpi_name && info->dlpi_name[0])
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    // Zero lets dl_iterate_phdr go on to the next module.
    return 0;
}
#endif

} // namespace

void __PinLoadedLibraries()
{
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(PinLibrary, nullptr);
#endif
}
