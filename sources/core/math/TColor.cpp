/*
 * Turns packed 32-bit colours into float channels for both byte orders; the mask keeps
 * neighbouring bytes out of a channel, and 255 gives exactly 1.
 */
#include "core/math/TColor.h"

namespace {

float ByteToChannel(uint32_t packed, int shift)
{
    return static_cast<float>((packed >> shift) & 0xFF) / 255.0f;
}

} // namespace

int TColor::Unpack(uint32_t packed)
{
    r = ByteToChannel(packed, 0);
    g = ByteToChannel(packed, 8);
    b = ByteToChannel(packed, 16);
    a = ByteToChannel(packed, 24);
    return static_cast<int>(packed >> 24);
}

TColor TColor::FromARGB(uint32_t argb)
{
    return TColor(ByteToChannel(argb, 16), ByteToChannel(argb, 8), ByteToChannel(argb, 0), ByteToChannel(argb, 24));
}
