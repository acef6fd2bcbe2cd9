#pragma once
// Formatted text through the canvas's own fonts. Each operation formats
// with the printf conventions into the next of the eight rotating buffers
// of __Format (Format.h) and hands the text to the canvas; a null canvas
// draws nothing (logged).
//
// The 3-D forms project the world point with the camera being rendered
// (the active camera) and draw only when the projected depth is below 1.0,
// that is in front of the camera and before its far plane.

#include "core/math/TColor.h"
#include "core/math/TVector.h"
#include "engine/renderinterfaces/CanvasRecords.h"

class TCanvasManager;

// Text at a point, alignment 0.
void __CanvasPrintf(TCanvasManager* canvas, float x, float y, const TColor& color, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void __CanvasPrintfAligned(TCanvasManager* canvas, float x, float y, const TColor& color, int flags,
                           const char* format, ...) __attribute__((format(printf, 6, 7)));
// Text with markup in a rectangle, alignment 0 (the console's lines).
void __CanvasPrintfAt(TCanvasManager* canvas, const TCanvasRect& rect, const TColor& color, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void __CanvasPrintf3D(TCanvasManager* canvas, const TVector& point, const TColor& color, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void __CanvasPrintf3DAligned(TCanvasManager* canvas, const TVector& point, const TColor& color, int flags,
                             const char* format, ...) __attribute__((format(printf, 5, 6)));
