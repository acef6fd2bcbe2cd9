/*
 * Turns printf-style arguments into text and passes it to a canvas, either at screen coordinates,
 * in a rectangle or at a projected world point. The entry points share one sequence: format, close
 * the argument list, check the canvas, draw. The two 3-D forms then go through a common helper
 * that needs an active camera. The text lives in a shared rotating buffer, so it is used at once
 * and is not freed here.
 */
#include "engine/render/text/CanvasPrintf.h"

#include "core/system/Format.h"
#include "core/system/TSystemLog.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"

#include <cstdarg>

namespace {

bool HaveCanvas(const TCanvasManager* canvas, const char* function)
{
    // The function argument is the complete log prefix, including its "error: " part, so callers
    // pass it ready made.
    if (!canvas)
        LOG_ERROR(function, "no canvas manager draws the text");
    return canvas != nullptr;
}

// Text at the screen position of a world point, when it lies in front of
// the camera being rendered.
void DrawAtPoint(TCanvasManager* canvas, const TVector& point, const TColor& color, int flags, const char* text)
{
    TCamera* camera = g_CameraManager ? g_CameraManager->GetActiveCamera() : nullptr;
    if (!camera)
    {
        LOG_ERROR("__CanvasPrintf3D(): error: ", "no camera is being rendered");
        return;
    }
    const TVector screen = camera->WorldToScreen(point);
    // The comparison is strict: a depth of 0.99 draws and 1.0 does not. A point rejected here is
    // dropped silently, unlike a missing camera, which is logged.
    if (screen.z < 1.0f)
        canvas->DrawText(screen.x, screen.y, color, text, flags);
}

} // namespace

void __CanvasPrintf(TCanvasManager* canvas, float x, float y, const TColor& color, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // Formatting happens before the canvas check, so a call with a null canvas still uses up one
    // of the rotating buffers.
    const char* text = __VFormat(format, arguments);
    va_end(arguments);
    if (HaveCanvas(canvas, "__CanvasPrintf(): error: "))
        canvas->DrawText(x, y, color, text, 0);
}

void __CanvasPrintfAligned(TCanvasManager* canvas, float x, float y, const TColor& color, int flags,
                           const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const char* text = __VFormat(format, arguments);
    va_end(arguments);
    if (HaveCanvas(canvas, "__CanvasPrintfAligned(): error: "))
        canvas->DrawText(x, y, color, text, flags);
}

void __CanvasPrintfAt(TCanvasManager* canvas, const TCanvasRect& rect, const TColor& color, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const char* text = __VFormat(format, arguments);
    va_end(arguments);
    if (HaveCanvas(canvas, "__CanvasPrintfAt(): error: "))
        canvas->DrawTextInRect(rect, color, text, 0);
}

void __CanvasPrintf3D(TCanvasManager* canvas, const TVector& point, const TColor& color, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const char* text = __VFormat(format, arguments);
    va_end(arguments);
    if (HaveCanvas(canvas, "__CanvasPrintf3D(): error: "))
        DrawAtPoint(canvas, point, color, 0, text);
}

// The flags reach DrawText unchanged, so alignment is relative to the projected screen point, and
// the text keeps its size whatever the distance.
void __CanvasPrintf3DAligned(TCanvasManager* canvas, const TVector& point, const TColor& color, int flags,
                             const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const char* text = __VFormat(format, arguments);
    va_end(arguments);
    if (HaveCanvas(canvas, "__CanvasPrintf3DAligned(): error: "))
        DrawAtPoint(canvas, point, color, flags, text);
}
