#pragma once
// TColor: four floats r, g, b, a, each 0..1. A packed colour is 32 bits, one
// byte a channel, each byte = channel x 255. Two packings exist:
// - Pack / Unpack / TColor(packed): red in the lowest byte, then green, blue,
//   and alpha in the top byte (drawing and text colours);
// - FromARGB / ToARGB: A8R8G8B8, alpha on top, then red, green, blue in the
//   lowest byte (vertex and clear colours).
// Packing truncates each product toward zero and first holds every channel
// within 0..1, so that no channel spills into its neighbour.

#include <cstdint>
#include <type_traits>

class TColor
{
public:
    TColor() = default;
    constexpr TColor(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}
    explicit TColor(uint32_t packed) { Unpack(packed); }

    // Sets the channels from a colour packed with red lowest; returns the
    // alpha byte.
    int Unpack(uint32_t packed);
    // Red in the lowest byte, alpha in the top byte.
    uint32_t Pack() const
    {
        return ChannelToByte(a) << 24 | ChannelToByte(b) << 16 | ChannelToByte(g) << 8 | ChannelToByte(r);
    }
    // From alpha in the top byte, then red, green, and blue in the lowest
    // byte (a device's clear colour).
    static TColor FromARGB(uint32_t argb);
    // Alpha in the top byte, then red, green, and blue in the lowest byte.
    uint32_t ToARGB() const
    {
        return ChannelToByte(a) << 24 | ChannelToByte(r) << 16 | ChannelToByte(g) << 8 | ChannelToByte(b);
    }

    // The channel held within 0..1 (a NaN counts as 0), times 255,
    // truncated. Written as selections, so that packing has no branches.
    static uint32_t ChannelToByte(float channel)
    {
        channel = channel > 0.0f ? channel : 0.0f;
        channel = channel > 1.0f ? 1.0f : channel;
        return static_cast<uint32_t>(channel * 255.0f);
    }

    float r;
    float g;
    float b;
    float a;
};

static_assert(sizeof(TColor) == 16, "a colour is four floats");
static_assert(std::is_standard_layout_v<TColor> && std::is_trivially_copyable_v<TColor>,
              "colours are stored in images and files as they stand");
