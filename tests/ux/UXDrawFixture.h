#pragma once
// UX drawing on the headless device: the canvas fixture's canvas (64 x 48
// pixels, aperture = pixels) installed as the program's canvas, and the
// read-back pixel at a point.
#include "directx/render/CanvasDrawFixture.h"
#include "engine/renderinterfaces/TCanvasManager.h"

#include <cstdint>
#include <vector>

class UXDrawTest : public CanvasDrawTest
{
protected:
    void SetUp() override
    {
        CanvasDrawTest::SetUp();
        if (HasFatalFailure())
            return;
        previousCanvas = g_CanvasManager;
        g_CanvasManager = canvas.get();
    }
    void TearDown() override
    {
        g_CanvasManager = previousCanvas;
        CanvasDrawTest::TearDown();
    }

    static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y)
    {
        return pixels[static_cast<size_t>(y * Width + x)];
    }

    TCanvasManager* previousCanvas = nullptr;
};
