// The registry stand-in's file text: read, written again, and read back to
// the same content.
#include "FuzzEnvironment.h"

#include "platform/registry/TRegistryStore.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    TRegistryStore store;
    if (!store.Parse(std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    const std::string text = store.Text();
    TRegistryStore again;
    if (!again.Parse(text) || again.Text() != text)
        __builtin_trap(); // what was written reads back as itself
    return 0;
}
