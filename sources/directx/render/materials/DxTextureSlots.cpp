/*
 * Keeps the slot names and sampler names in two parallel tables indexed by slot, and turns texture
 * masks into text. Both tables must stay in the same slot order.
 */
#include "directx/render/materials/DxTextureSlots.h"

#include "core/system/Abort.h"

#include <cctype>

namespace {

constexpr const char* names[DxTextureSlots::Count] = {"Color0", "Color1", "Normal0", "Mask0", "Env0",  "Env1",  "User0",
                                                      "User1",  "User2",  "User3",   "User4", "User5", "User6", "User7"};
constexpr const char* samplerNames[DxTextureSlots::Count] = {
    "Color0Sampler", "Color1Sampler", "Normal0Sampler", "Mask0Sampler", "Env0Sampler",  "Env1Sampler",  "User0Sampler",
    "User1Sampler",  "User2Sampler",  "User3Sampler",   "User4Sampler", "User5Sampler", "User6Sampler", "User7Sampler"};
constexpr size_t MaxMaskText = 128;

} // namespace

// The slot is not checked; it must be 0 to 13, here and in SamplerName.
const char* DxTextureSlots::Name(int slot) { return names[slot]; }

const char* DxTextureSlots::SamplerName(int slot) { return samplerNames[slot]; }

void DxTextureSlots::InternNames()
{
    for (int slot = 0; slot < Count; ++slot)
    {
        // The temporary names are dropped at once; they are built for the interning alone.
        TName(names[slot], 1);
        TName(samplerNames[slot], 1);
    }
}

std::string DxTextureSlots::MaskText(uint32_t mask)
{
    std::string text;
    for (int slot = 0; slot < Count; ++slot)
    {
        // Bits from 14 up stand for no slot and are passed over.
        if (!(mask & (1u << slot)))
            continue;
        text += ' ';
        for (const char* c = names[slot]; *c; ++c)
            text += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        // All 14 present names with their blanks take 86 characters, so the limit matters only if
        // names grow.
        if (text.size() > MaxMaskText)
            ABORT("DxTextureSlots::MaskText", "count too big");
    }
    return text;
}
