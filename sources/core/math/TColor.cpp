#include "core/math/TColor.h"

namespace {

float ByteToChannel(uint32_t packed, int shift)
{
    return static_cast<float>((packed >> shift) & 0xFF) / 255.0f;
}

// The channel held within 0..1 (a NaN counts as 0), times 255, truncated.
uint32_t ChannelToByte(float channel)
{
    if (!(channel > 0.0f))
        return 0;
    if (channel > 1.0f)
        channel = 1.0f;
    return static_cast<uint32_t>(channel * 255.0f);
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

uint32_t TColor::Pack() const
{
    return ChannelToByte(a) << 24 | ChannelToByte(b) << 16 | ChannelToByte(g) << 8 | ChannelToByte(r);
}

uint32_t TColor::ToARGB() const
{
    return ChannelToByte(a) << 24 | ChannelToByte(r) << 16 | ChannelToByte(g) << 8 | ChannelToByte(b);
}
