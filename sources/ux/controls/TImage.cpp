/*
 * Draws a texture into a screen rectangle as a grid of textured quads. Draw cuts each axis on its
 * own into one piece or three, pairing screen positions with texture coordinates, then emits one
 * quad per row and column pair, so the slice modes differ only in how the two axes are cut. The
 * end pieces are sized from the stored width and height, which SetTexture copies from the texture.
 */
#include "ux/controls/TImage.h"

#include "engine/renderinterfaces/CanvasRecords.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/materials/TTexture.h"

namespace UX {

namespace {

// The canvas drawing kind of textured 2-D triangles.
constexpr int ImageDrawKind = 5;

// The cuts of one axis: piece i runs from position[i] to position[i + 1]
// and shows coordinate[i] to coordinate[i + 1].
struct TAxis
{
    int pieces;
    float position[4];
    float coordinate[4];
};

TAxis Whole(float start, float length, float from, float to)
{
    return TAxis{1, {start, start + length}, {from, to}};
}

// Three pieces whose ends are `end` long and show a third of the range each.
TAxis Thirds(float start, float length, float from, float to, float end)
{
    const float third = (to - from) / 3.0f;
    return TAxis{3,
                 {start, start + end, start + length - end, start + length},
                 {from, from + third, to - third, to}};
}

// As Thirds, with ends of at most half the length each; a narrowed end shows
// its share of its third.
TAxis ThirdsWithin(float start, float length, float from, float to, float end)
{
    const float half = length * 0.5f;
    // Also guards the division below: past this test half is positive and smaller than end, so end
    // cannot be zero.
    if (end <= half || half <= 0.0f)
        return Thirds(start, length, from, to, end);
    TAxis axis = Thirds(start, length, from, to, half);
    // With a texture 96 pixels wide the ends are 32 long; at length 40 half is 20, so each end
    // shows 20/32 of its third, about 0.208 of a 0..1 range, and the middle piece has no length.
    const float share = (to - from) / 3.0f * (half / end);
    axis.coordinate[1] = from + share;
    axis.coordinate[2] = to - share;
    return axis;
}

} // namespace

void TImage::SetTexture(TTexture* texture)
{
    pTexture = texture;
    // A null texture leaves the old width and height in place; Draw returns before using them.
    if (texture)
    {
        width = texture->width;
        height = texture->height;
    }
}

void TImage::Draw(float x, float y, float w, float h, const TColor& color) const
{
    if (!pTexture || w == 0.0f || h == 0.0f || !g_CanvasManager)
        return;
    const float u0 = textureRect[0], v0 = textureRect[1], u1 = textureRect[2], v1 = textureRect[3];
    const float endWidth = static_cast<float>(width) / 3.0f;
    const float endHeight = static_cast<float>(height) / 3.0f;
    TAxis columns, rows;
    switch (sliceMode)
    {
    case SliceStretched:
        columns = Whole(x, w, u0, u1);
        rows = Whole(y, h, v0, v1);
        break;
    case SliceVertical:
        columns = Whole(x, w, u0, u1);
        rows = Thirds(y, h, v0, v1, endHeight);
        break;
    case SliceHorizontal:
        columns = ThirdsWithin(x, w, u0, u1, endWidth);
        rows = Whole(y, h, v0, v1);
        break;
    case SliceNine:
        columns = Thirds(x, w, u0, u1, endWidth);
        rows = Thirds(y, h, v0, v1, endHeight);
        break;
    default:
        // Returning here also keeps the axes, which no case has filled, from being read.
        return;
    }

    // One lookup serves every quad, since they share the texture and the drawing kind.
    TShader* shader = g_CanvasManager->GetTextureShader(pTexture, ImageDrawKind);
    for (int row = 0; row < rows.pieces; ++row)
    {
        const float top = rows.position[row], bottom = rows.position[row + 1];
        const float vTop = rows.coordinate[row], vBottom = rows.coordinate[row + 1];
        for (int column = 0; column < columns.pieces; ++column)
        {
            const float left = columns.position[column], right = columns.position[column + 1];
            const float uLeft = columns.coordinate[column], uRight = columns.coordinate[column + 1];
            g_CanvasManager->DrawTexturedQuad(TCanvasCorner{left, top, uLeft, vTop},
                                              TCanvasCorner{right, top, uRight, vTop},
                                              TCanvasCorner{right, bottom, uRight, vBottom},
                                              TCanvasCorner{left, bottom, uLeft, vBottom}, shader, color);
        }
    }
}

} // namespace UX
