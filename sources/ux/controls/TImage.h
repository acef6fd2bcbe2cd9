#pragma once
// UX::TImage: the image of a control or of one state of its look, drawn
// stretched over a rectangle or sliced so that its borders keep their pixel
// size: three slices stacked (mode 1) or side by side (mode 2), or nine
// (mode 3) whose corners keep their size and whose edges and centre stretch.
// Each end piece is one third of the texture in pixels and shows one third
// of the texture rectangle.
//
// Rules: images lie inside control and style records of cluster images, so
// the record is used as it stands; the texture pointer is relocated by the
// loader. Drawing goes into the canvas's 2-D triangle batch (textured kind
// 5), in screen pixels; no texture, an empty rectangle or an unknown slice
// mode draws nothing. Main thread only.

#include "core/math/TColor.h"

#include <cstdint>
#include <type_traits>

class TTexture;

namespace UX {

class TImage
{
public:
    // flags: the texture has a variant per language.
    static constexpr int32_t FlagLanguageDependent = 1;

    static constexpr int32_t SliceStretched = 0;
    static constexpr int32_t SliceVertical = 1;
    static constexpr int32_t SliceHorizontal = 2;
    static constexpr int32_t SliceNine = 3;

    // Stores the texture; a texture's size is copied into the image.
    void SetTexture(TTexture* texture);
    // Into (x, y, w, h) with the colour.
    void Draw(float x, float y, float w, float h, const TColor& color) const;

    int32_t flags = 0;
    TTexture* pTexture = nullptr;
    // Written by the tools, read by nothing.
    int32_t reserved = 2;
    int32_t sliceMode = SliceStretched;
    // The texture's size in pixels.
    int32_t width = 0;
    int32_t height = 0;
    // u min, v min, u max, v max.
    float textureRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
};

static_assert(std::is_standard_layout_v<TImage> && std::is_trivially_copyable_v<TImage>,
              "images lie in control records as they stand");

} // namespace UX
