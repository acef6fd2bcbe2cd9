/*
 * Shows, moves and draws a cursor, and describes the pointers in its record. Show keeps the hidden
 * bit in step with the counter, and Update and Draw test only that bit, so changing the counter
 * directly does not change visibility. Update moves a cursor driven by actions, while one that
 * follows the mouse takes the mouse position in Show. Draw then uses whatever position was left.
 */
#include "engine/input/TInputCursor.h"

#include "engine/input/InputClassDescriptions.h"
#include "engine/input/TInputAction.h"
#include "engine/input/TInputManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"

#include <cmath>
#include <cstddef>

namespace {

// Class type ids of the pointers' targets that live outside the input manager.
constexpr int32_t ScriptTypeId = 60;
constexpr int32_t TextureTypeId = 36;

// A missing action counts as idle.
float ActionValue(const TInputAction* action)
{
    return action ? action->GetValue() : 0.0f;
}

// sign(d) x |d| ^ exponent.
float Shape(float d, float exponent)
{
    // The power is taken of the absolute value because a negative base with a fractional exponent
    // gives NaN; the sign is put back afterwards.
    const float shaped = std::pow(std::fabs(d), exponent);
    return d < 0.0f ? -shaped : shaped;
}

// Limits to 0 .. extent; an extent that is not known yet limits nothing.
float Clamp(float value, float extent)
{
    if (extent <= 0.0f)
        return value;
    return value < 0.0f ? 0.0f : (value > extent ? extent : value);
}

} // namespace

// Lists each pointer the cursor declares, with ButtonCount as the length of the arrays; the plain
// values have no entry.
TClassDescription& InputCursorDescription()
{
    using F = TFieldDescription;
    constexpr int32_t Action = TInputAction::TypeId;
    static TClassDescription description(
        "TInputCursor", TInputCursor::TypeId, sizeof(TInputCursor), nullptr, 0,
        {
            F(F::Pointer, "TInputCursor::pMoveUp", offsetof(TInputCursor, pMoveUp), Action),
            F(F::Pointer, "TInputCursor::pMoveDown", offsetof(TInputCursor, pMoveDown), Action),
            F(F::Pointer, "TInputCursor::pMoveLeft", offsetof(TInputCursor, pMoveLeft), Action),
            F(F::Pointer, "TInputCursor::pMoveRight", offsetof(TInputCursor, pMoveRight), Action),
            F(F::Pointer, "TInputCursor::pAction", offsetof(TInputCursor, pAction), Action,
              TInputCursor::ButtonCount),
            F(F::Pointer, "TInputCursor::pScriptActionDown", offsetof(TInputCursor, pScriptActionDown),
              ScriptTypeId, TInputCursor::ButtonCount),
            F(F::Pointer, "TInputCursor::pScriptActionUp", offsetof(TInputCursor, pScriptActionUp), ScriptTypeId,
              TInputCursor::ButtonCount),
            F(F::Pointer, "TInputCursor::pTexture", offsetof(TInputCursor, pTexture), TextureTypeId),
        });
    return description;
}

int TInputCursor::Show(int flag, int set)
{
    // Steps nest: hiding twice from 1 leads to -1, and two shows are then needed to reach 1 and be
    // visible. The cast keeps the result in the signed 8-bit range.
    if (set)
        showCounter = flag ? 1 : 0;
    else
        showCounter = static_cast<int8_t>(showCounter + (flag ? 1 : -1));
    if (showCounter > 0)
        flags &= ~FlagHidden;
    else
        flags |= FlagHidden;
    // Runs after the hidden bit is updated, so a cursor that has just become visible already
    // appears at the mouse.
    if (!IsHidden() && (flags & FlagMouse) && g_InputManager)
        position = g_InputManager->GetMousePosition();
    return showCounter;
}

void TInputCursor::Draw()
{
    // The canvas's textured 2-D drawing kind.
    constexpr int TexturedKind = 5;
    if (IsHidden() || !pTexture || !g_CanvasManager)
        return;
    TShader* shader = g_CanvasManager->GetTextureShader(pTexture, TexturedKind);
    // With the default size and hot spot, position (100, 50) draws from (84, 34) to (116, 66),
    // which puts the hot spot on the position.
    const float left = position.x - hotSpotX;
    const float top = position.y - hotSpotY;
    g_CanvasManager->DrawImage(left, top, left + width, top + height, 0.0f, 0.0f, 1.0f, 1.0f, shader,
                               TColor(1.0f, 1.0f, 1.0f, 1.0f));
}

void TInputCursor::Update()
{
    if (!pMoveUp || !pMoveLeft || !pMoveRight || IsHidden())
        return;
    if (flags & FlagMouse)
        return;
    // Opposite actions cancel out. With the default speed 15 and exponent 1.5, a full value moves
    // 15 units per call and a half value about 5.3, which gives finer control near the centre.
    const float dx = ActionValue(pMoveRight) - ActionValue(pMoveLeft);
    const float dy = ActionValue(pMoveUp) - ActionValue(pMoveDown);
    // Per frame: the step does not scale with the frame time.
    position.x += speed * Shape(dx, exponent);
    position.y += speed * Shape(dy, exponent);
    // The zeros remain when there is no manager, and Clamp then leaves the position unlimited.
    float areaWidth = 0.0f;
    float areaHeight = 0.0f;
    if (g_InputManager)
        g_InputManager->GetCursorArea(&areaWidth, &areaHeight);
    position.x = Clamp(position.x, areaWidth);
    position.y = Clamp(position.y, areaHeight);
}
