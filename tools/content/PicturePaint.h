#pragma once
// The painting operations of picture content (TextureContent.h) on the
// A8R8G8B8 pixels of a picture. Rectangles run from (left, top) up to, not
// including, (right, bottom) and lie inside the picture; colours are
// 0xAARRGGBB. Fills, gradients and borders replace the pixels; shapes blend
// over them by their colour's alpha; grain moves each pixel's colour channels
// by a seeded amount and keeps its alpha. The same recipe always paints the
// same pixels.

#include "tools/content/TextureContent.h"

#include <cstdint>
#include <vector>

struct TPaintRect
{
    int left;
    int top;
    int right;
    int bottom;
};

void FillPicture(TPicture& picture, const TPaintRect& rect, uint32_t colour);
// From the first colour at the top (left when across) to the second at the
// bottom (right), channel by channel.
void FillGradient(TPicture& picture, const TPaintRect& rect, uint32_t first, uint32_t second, bool across);
// A frame of the width along the rectangle's inside edges.
void PaintBorder(TPicture& picture, const TPaintRect& rect, int width, uint32_t colour);
// Each pixel's red, green and blue move together by a value from -amount to
// amount that the seed and the pixel's place choose.
void PaintGrain(TPicture& picture, const TPaintRect& rect, uint32_t seed, int amount);
// The pixels whose centres lie inside the triangle.
void PaintTriangle(TPicture& picture, const float (&corners)[6], uint32_t colour);
// A disc with smoothed edges.
void PaintDisc(TPicture& picture, float centreX, float centreY, float radius, uint32_t colour);
// Blends the colour over one pixel, its alpha times coverage (0-255); pixels
// outside the picture are left alone.
void BlendPixel(TPicture& picture, int x, int y, uint32_t colour, int coverage);

// The picture and its smaller levels, each half the one before (at least 1
// pixel) down to 1 x 1, every pixel the mean of the 2 x 2 pixels above it.
std::vector<TPicture> PictureLevels(const TPicture& picture);
