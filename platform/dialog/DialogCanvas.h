#pragma once
// A dialog's pixels: 0x00RRGGBB words, row by row, drawn in software and
// copied to the window when it is shown.

#include "platform/dialog/DialogModel.h"

#include <cstdint>
#include <vector>

class TDialogCanvas
{
public:
    void Resize(int width, int height);
    int Width() const { return width; }
    int Height() const { return height; }
    const uint32_t* Pixels() const { return pixels.data(); }
    uint32_t Pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // Drawing is cut to the canvas and to the clip rectangle.
    void SetClip(const TDialogRect& rect) { clip = rect; }
    void ResetClip() { clip = TDialogRect{0, 0, width, height}; }
    void Fill(const TDialogRect& rect, uint32_t colour);
    void Frame(const TDialogRect& rect, uint32_t colour);
    // Mixes colour into a pixel by coverage 0-255.
    void Blend(int x, int y, uint32_t colour, int coverage);
    // Copies 0x00RRGGBB pixels to (x, y).
    void Blit(int x, int y, int sourceWidth, int sourceHeight, const uint32_t* source);

private:
    bool Inside(int x, int y) const;

    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    TDialogRect clip;
};
