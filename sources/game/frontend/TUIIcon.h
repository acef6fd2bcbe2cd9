#pragma once
// TUIIcon: the picture of a toolkit item, a record of the cluster array of
// class type 106 that the "UI" manager owns. A texture holds `frameCount`
// frames stacked vertically, one chosen per draw state; with a frame count
// below 1 each state has a texture of its own. The insets say how far the
// picture reaches beyond the item's rectangle; the slice mode keeps the
// picture's ends at pixel size while the middle stretches.
//
// Draw states: 0 normal, 1 selected or checked, 2 mouse over, 3 pressed,
// 4 marked, 5 disabled.

#include "core/system/TName.h"
#include "engine/renderinterfaces/CanvasRecords.h"

#include <cstdint>

class TClassDescription;
class TColor;
class TShader;
class TTexture;

struct TUIIcon
{
    static constexpr uint16_t TypeId = 106;
    static constexpr int StateCount = 6;
    // Slice modes.
    static constexpr int SliceSingle = 0;
    static constexpr int SliceAcross = 1;
    static constexpr int SliceDown = 2;
    static constexpr int SliceNine = 3;

    // Draws the state's picture over the rectangle, its insets times
    // insetScale beyond it; without a shader the canvas's textured 2-D one;
    // cut to the clip rectangle when one is given.
    void Draw(float x0, float y0, float x1, float y1, int state, TShader* shader, float r, float g, float b, float a,
              const TCanvasRect* clip, float insetScale);
    // The texture a state draws and the frame it shows; null when the state
    // draws nothing.
    TTexture* GetStateTexture(int state, int* frame, int* frames) const;

    static TClassDescription& GetDescription();

    TName name;
    // Not read by the toolkit (blank icons hold 0, 0, 0, 1).
    float aUnused[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Left, top, right, bottom, in texels.
    float aInset[4] = {};
    int32_t aFrame[StateCount] = {0, -1, 1, 2, -1, 3};
    int32_t frameCount = 0;
    int32_t sliceMode = SliceSingle;
    TTexture* pNormal = nullptr;
    TTexture* pDown = nullptr;
    TTexture* pMouseOver = nullptr;
    TTexture* pDisabled = nullptr;
    // Not drawn by the toolkit.
    TTexture* pGlow = nullptr;
};

// One quad into the canvas's 2-D triangle batch at z 0.5; the colour is
// A8R8G8B8, as canvas vertices take it.
void __DrawQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, TShader* shader,
                TTexture* texture, uint32_t color);
// The same, cut to the clip rectangle with its texture coordinates in
// proportion; a quad wholly outside is dropped. No clip draws it whole.
void __DrawClippedQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, TShader* shader,
                       TTexture* texture, uint32_t color, const TCanvasRect* clip);
// The whole texture over the rectangle, unclipped.
void __DrawTexturedRect(const TCanvasRect& rect, TShader* shader, TTexture* texture, const TColor& color);
