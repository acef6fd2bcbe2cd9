/*
 * Turns a draw state into a texture frame and draws it as one, three or nine quads over a
 * rectangle. Draw asks GetStateTexture for the texture and its frame, then cuts each axis
 * independently into pieces of position and matching texture coordinate. Each column and row pair
 * goes through __DrawClippedQuad, which trims position and coordinate together and hands on to
 * __DrawQuad. That one writes six vertices into the batch of g_CanvasManager, the shared object
 * without which nothing is drawn.
 */
#include "game/frontend/TUIIcon.h"

#include "core/math/TColor.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/materials/TTexture.h"
#include "game/frontend/MenuParts.h"

namespace {

using MenuParts::TexturedKind;


// The cuts of one axis: piece i runs from position[i] to position[i + 1] and
// shows coordinate[i] to coordinate[i + 1].
struct TIconAxis
{
    // Either 1 or 3. With 1, just the first two entries of each array count; with 3, all four do.
    int pieces;
    float position[4];
    float coordinate[4];
};

// One piece over the extended area showing from..to.
TIconAxis WholeAxis(float start, float end, float from, float to)
{
    // The entries left out become zero and stay unread, because Draw's loops stop at the piece
    // count.
    return TIconAxis{1, {start, end}, {from, to}};
}

// Three pieces: the rectangle's ends keep a third of the texture's inner
// length at texel size, together with the insets beyond the rectangle.
// near and far are the rectangle's edges, nearInset and farInset its
// insets in texels (and scaled, where they extend the drawn area), extent
// the texture's length in texels along the axis; from..to is the range of
// texture coordinates the axis covers.
TIconAxis SlicedAxis(float nearEdge, float farEdge, float nearInset, float farInset, float scale, float extent,
                     float from, float to)
{
    // With extent 64 and both insets 2, a third is 20. A rectangle from 100 to 300 at scale 1 over
    // coordinates 0 to 1 then has positions 98, 120, 280, 302 and coordinates 0, 22/64, 42/64, 1.
    // Both end pieces are 22 units for 22 texels, and the middle stretches 20 texels over 160
    // units.
    const float third = (extent - nearInset - farInset) / 3.0f;
    const float span = to - from;
    return TIconAxis{3,
                     {nearEdge - nearInset * scale, nearEdge + third, farEdge - third, farEdge + farInset * scale},
                     {from, from + span * (nearInset + third) / extent, to - span * (farInset + third) / extent, to}};
}

} // namespace

TTexture* TUIIcon::GetStateTexture(int state, int* frame, int* frames) const
{
    // This return leaves frame and frames unwritten, so callers initialise them, as Draw does with
    // 0 and 1.
    if (state < 0 || state >= StateCount)
        return nullptr;
    if (frameCount >= 1)
    {
        // A negative entry means the state draws nothing, as states 1 and 4 do by default. The
        // check against frameCount keeps the frame inside the texture.
        const int index = aFrame[state];
        if (index < 0 || index >= frameCount)
            return nullptr;
        *frame = index;
        *frames = frameCount;
        return pNormal;
    }
    *frame = 0;
    *frames = 1;
    // Without frames, states 1 and 4 have no texture of their own and fall to the default, which
    // draws nothing.
    switch (state)
    {
    case 0:
        return pNormal;
    case 2:
        return pMouseOver;
    case 3:
        return pDown;
    case 5:
        return pDisabled;
    default:
        return nullptr;
    }
}

void TUIIcon::Draw(float x0, float y0, float x1, float y1, int state, TShader* shader, float r, float g, float b,
                   float a, const TCanvasRect* clip, float insetScale)
{
    int frame = 0, frames = 1;
    TTexture* texture = GetStateTexture(state, &frame, &frames);
    if (!texture || !g_CanvasManager || sliceMode < SliceSingle || sliceMode > SliceNine)
        return;
    if (!shader)
        shader = g_CanvasManager->GetShader(TexturedKind);
    // Vertex colours of the canvas are A8R8G8B8.
    const uint32_t color = TColor(r, g, b, a).ToARGB();
    // Frames divide the texture's height evenly: frame 2 of 4 covers v 0.5 to 0.75.
    const float vFrom = static_cast<float>(frame) / static_cast<float>(frames);
    const float vTo = static_cast<float>(frame + 1) / static_cast<float>(frames);
    const float textureWidth = static_cast<float>(texture->width);
    // The vertical insets belong to one frame, so the slicing needs the height of a frame, not of
    // the texture: 128 texels with 4 frames give 32.
    const float frameHeight = static_cast<float>(texture->height) / static_cast<float>(frames);
    const float left = aInset[0], top = aInset[1], right = aInset[2], bottom = aInset[3];

    const bool across = sliceMode == SliceAcross || sliceMode == SliceNine;
    const bool down = sliceMode == SliceDown || sliceMode == SliceNine;
    // SlicedAxis divides by the extent, so an axis without texels falls back to a single piece.
    const TIconAxis columns = across && textureWidth > 0.0f
                                  ? SlicedAxis(x0, x1, left, right, insetScale, textureWidth, 0.0f, 1.0f)
                                  : WholeAxis(x0 - left * insetScale, x1 + right * insetScale, 0.0f, 1.0f);
    const TIconAxis rows = down && frameHeight > 0.0f
                               ? SlicedAxis(y0, y1, top, bottom, insetScale, frameHeight, vFrom, vTo)
                               : WholeAxis(y0 - top * insetScale, y1 + bottom * insetScale, vFrom, vTo);
    // Neighbouring pieces share the same cut value, so they meet without gap or overlap. SliceNine
    // gives 3 by 3 quads, SliceAcross 3 by 1 and SliceSingle one.
    for (int row = 0; row < rows.pieces; ++row)
    {
        for (int column = 0; column < columns.pieces; ++column)
        {
            __DrawClippedQuad(columns.position[column], rows.position[row], columns.position[column + 1],
                              rows.position[row + 1], columns.coordinate[column], rows.coordinate[row],
                              columns.coordinate[column + 1], rows.coordinate[row + 1], shader, texture, color, clip);
        }
    }
}

void __DrawQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, TShader* shader,
                TTexture* texture, uint32_t color)
{
    if (!g_CanvasManager)
        return;
    TCanvasVertex* vertices = g_CanvasManager->AllocTriangleVertices2D(6, shader, texture);
    if (!vertices)
        return;
    constexpr float Z = 0.5f;
    // Two triangles share the diagonal from top left to bottom right, so those two corners are
    // written twice.
    const TCanvasVertex topLeft{x0, y0, Z, u0, v0, color};
    const TCanvasVertex topRight{x1, y0, Z, u1, v0, color};
    const TCanvasVertex bottomRight{x1, y1, Z, u1, v1, color};
    const TCanvasVertex bottomLeft{x0, y1, Z, u0, v1, color};
    vertices[0] = topLeft;
    vertices[1] = topRight;
    vertices[2] = bottomRight;
    vertices[3] = topLeft;
    vertices[4] = bottomRight;
    vertices[5] = bottomLeft;
}

void __DrawClippedQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, TShader* shader,
                       TTexture* texture, uint32_t color, const TCanvasRect* clip)
{
    if (clip)
    {
        // A quad that merely touches the clip edge is dropped too. What passes has x1 beyond the
        // left edge and y1 beyond the top one, which keeps the divisors below above zero.
        if (x0 >= clip->right || x1 <= clip->left || y0 >= clip->bottom || y1 <= clip->top)
            return;
        // Each cut edge takes its texture coordinate in proportion.
        if (x0 < clip->left)
        {
            // The coordinate must change before the position, since the formula needs the old x0.
            // For x 0 to 100 and u 0 to 1, a clip edge at 25 gives u0 0.25.
            u0 += (u1 - u0) * (clip->left - x0) / (x1 - x0);
            x0 = clip->left;
        }
        if (x1 > clip->right)
        {
            // Works on the values the left cut may have changed, which is still exact because the
            // mapping is linear. Continuing with x 25 to 100 and u 0.25 to 1, a right edge at 75
            // takes off 0.75 * 25 / 75, leaving u1 at 0.75.
            u1 -= (u1 - u0) * (x1 - clip->right) / (x1 - x0);
            x1 = clip->right;
        }
        if (y0 < clip->top)
        {
            v0 += (v1 - v0) * (clip->top - y0) / (y1 - y0);
            y0 = clip->top;
        }
        if (y1 > clip->bottom)
        {
            v1 -= (v1 - v0) * (y1 - clip->bottom) / (y1 - y0);
            y1 = clip->bottom;
        }
    }
    __DrawQuad(x0, y0, x1, y1, u0, v0, u1, v1, shader, texture, color);
}

void __DrawTexturedRect(const TCanvasRect& rect, TShader* shader, TTexture* texture, const TColor& color)
{
    __DrawQuad(rect.left, rect.top, rect.right, rect.bottom, 0.0f, 0.0f, 1.0f, 1.0f, shader, texture, color.ToARGB());
}
