/*
 * Draws rectangles, frames, blended pixels and copied images into one buffer of colour words. Each
 * drawing write first passes Inside, which checks both the canvas and the clip rectangle, so
 * callers may pass positions partly or wholly outside. Resize has to come first, as a new canvas
 * has no pixels.
 */
#include "platform/dialog/DialogCanvas.h"

void TDialogCanvas::Resize(int w, int h)
{
    width = w;
    height = h;
    pixels.assign(static_cast<size_t>(w) * h, 0);
    // Comes after the new size is stored, because the clip is set from it.
    ResetClip();
}

bool TDialogCanvas::Inside(int x, int y) const
{
    return x >= 0 && y >= 0 && x < width && y < height && clip.Contains(x, y);
}

void TDialogCanvas::Fill(const TDialogRect& rect, uint32_t colour)
{
    for (int y = rect.y; y < rect.y + rect.height; ++y)
        for (int x = rect.x; x < rect.x + rect.width; ++x)
            if (Inside(x, y))
                pixels[static_cast<size_t>(y) * width + x] = colour;
}

// The border is one pixel thick and lies inside rect.
void TDialogCanvas::Frame(const TDialogRect& rect, uint32_t colour)
{
    Fill(TDialogRect{rect.x, rect.y, rect.width, 1}, colour);
    Fill(TDialogRect{rect.x, rect.y + rect.height - 1, rect.width, 1}, colour);
    Fill(TDialogRect{rect.x, rect.y, 1, rect.height}, colour);
    Fill(TDialogRect{rect.x + rect.width - 1, rect.y, 1, rect.height}, colour);
}

void TDialogCanvas::Blend(int x, int y, uint32_t colour, int coverage)
{
    if (!Inside(x, y) || coverage <= 0)
        return;
    uint32_t& pixel = pixels[static_cast<size_t>(y) * width + x];
    uint32_t mixed = 0;
    for (int shift = 0; shift <= 16; shift += 8)
    {
        const int under = (pixel >> shift) & 0xFF;
        const int over = (colour >> shift) & 0xFF;
        // Adding 127 rounds to the nearest value: white over black at coverage 128 gives 128, and
        // coverage 255 gives the colour itself.
        mixed |= static_cast<uint32_t>((over * coverage + under * (255 - coverage) + 127) / 255) << shift;
    }
    pixel = mixed;
}

void TDialogCanvas::Blit(int x, int y, int sourceWidth, int sourceHeight, const uint32_t* source)
{
    for (int row = 0; row < sourceHeight; ++row)
        for (int column = 0; column < sourceWidth; ++column)
            if (Inside(x + column, y + row))
                pixels[static_cast<size_t>(y + row) * width + x + column] =
                    source[static_cast<size_t>(row) * sourceWidth + column];
}
