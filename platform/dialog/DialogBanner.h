#pragma once
// The banner at the top of the update program's dialogs, made by code.

#include <cstdint>

constexpr int DialogBannerWidth = 475;
constexpr int DialogBannerHeight = 60;

// 0x00RRGGBB pixels, row by row.
const uint32_t* DialogBannerPixels();
