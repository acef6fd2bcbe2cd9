#pragma once
// Text helpers of the debug overlays.

#include "core/math/TColor.h"

// The overlays' shared colours.
namespace DebugColor {
constexpr TColor White(1.0f, 1.0f, 1.0f, 1.0f);
constexpr TColor Black(0.0f, 0.0f, 0.0f, 1.0f);
constexpr TColor Blue(0.0f, 0.0f, 1.0f, 1.0f);
constexpr TColor Green(0.0f, 1.0f, 0.0f, 1.0f);
constexpr TColor Red(1.0f, 0.0f, 0.0f, 1.0f);
} // namespace DebugColor

constexpr double Megabyte = 1048576.0;

// A byte count for people: "%.0f b" below 10,000, kilobytes with one
// decimal below 10,000,000, else megabytes with two. The text stays valid
// until the eighth following __Format.
const char* __ByteSizeText(double bytes);

// The formatted text (at most 1,023 characters) in black two pixels left,
// right, above and below the point, then in the colour at the point.
void __DrawOutlinedText(float x, float y, const TColor& color, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
