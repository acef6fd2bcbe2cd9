// Compiled effects ("QEFX"): read, and what reads is written back to the
// same bytes.
#include "FuzzEnvironment.h"

#include "platform/d3d9/D3DXEffectFormat.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    D3DXEffectFormat::TEffect effect;
    std::string error;
    if (!D3DXEffectFormat::Read(data, size, effect, error))
        return 0;
    const std::vector<uint8_t> written = D3DXEffectFormat::Write(effect);
    if (written.size() != size || !std::equal(written.begin(), written.end(), data))
        __builtin_trap(); // the format has one spelling of each effect
    return 0;
}
