/*
 * Draws a frame texture behind the look of a button. Draw wraps the texture in a temporary icon so
 * that the icon's code does the slicing, then hands over to TUIButton::Draw, with or without a
 * frame.
 */
#include "game/frontend/TUIWindow.h"

#include "game/frontend/TUIIcon.h"
#include "game/frontend/UIItemPlugin.h"

QUELLARY_UI_ITEM(TUIWindow);

TUIWindow::TUIWindow()
{
    fontSize = DefaultFontSize;
}

int TUIWindow::Draw()
{
    if (pFrameTexture)
    {
        // The frame as a one-frame icon sliced in nine, without insets.
        TUIIcon frame;
        frame.pNormal = pFrameTexture;
        frame.frameCount = 1;
        frame.aFrame[0] = 0;
        frame.sliceMode = TUIIcon::SliceNine;
        // The two factors multiply: a fade of 0.5 at opacity 0.5 gives 0.25.
        const float alpha = fadeValue * effectiveOpacity;
        const float x0 = absolutePosition.x, y0 = absolutePosition.y;
        const float x1 = x0 + size.x, y1 = y0 + size.y;
        if (titleBandHeight > 0)
        {
            const float bandBottom = y0 + static_cast<float>(titleBandHeight);
            const TCanvasRect band{x0, y0, x1, bandBottom};
            const TCanvasRect rest{x0, bandBottom, x1, y1};
            // Both calls slice the same full rectangle and differ in colour and in the part they
            // cover, so the frame continues across the seam. With y0 at 100 and a band of 24 they
            // meet at 124.
            frame.Draw(x0, y0, x1, y1, 0, nullptr, titleBandColor.r, titleBandColor.g, titleBandColor.b,
                       titleBandColor.a * alpha, &band, 1.0f);
            frame.Draw(x0, y0, x1, y1, 0, nullptr, 1.0f, 1.0f, 1.0f, alpha, &rest, 1.0f);
        }
        else
        {
            frame.Draw(x0, y0, x1, y1, 0, nullptr, 1.0f, 1.0f, 1.0f, alpha, nullptr, 1.0f);
        }
    }
    return TUIButton::Draw();
}
