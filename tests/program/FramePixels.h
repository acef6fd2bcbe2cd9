#pragma once
// Comparisons of frames read back from the window (ARGB, one word a pixel).
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace FramePixels {

// The sum of a pixel's three colour channels' differences.
inline int Difference(uint32_t a, uint32_t b)
{
    int difference = 0;
    for (int shift = 0; shift < 24; shift += 8)
        difference += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    return difference;
}

// The pixels of two frames of one size that differ visibly; -1 for frames
// of different sizes.
inline int Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.size() != b.size())
        return -1;
    int changed = 0;
    for (size_t i = 0; i < a.size(); ++i)
        changed += Difference(a[i], b[i]) > 24;
    return changed;
}

} // namespace FramePixels
