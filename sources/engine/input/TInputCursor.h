#pragma once
// TInputCursor: a virtual cursor, a record of a cluster array (type id 25)
// that the input manager owns. The current cursor follows the mouse while its
// mouse bit is set; otherwise four actions move it, per frame, by the speed
// times the shaped action values, within the device's area. Show and hide
// calls nest through an 8-bit counter: the cursor is visible while the
// counter is above 0.
//
// The script pointers (class type 60) and the texture (type 36) are carried
// in cluster data; no script class is registered in this program, so images
// hold them null.

#include "core/math/TVector.h"
#include "core/system/TName.h"

#include <cstdint>

struct TInputAction;
class TScript;
class TTexture;

struct TInputCursor
{
    static constexpr uint16_t TypeId = 25;
    static constexpr int ButtonCount = 5;
    static constexpr uint32_t FlagHidden = 0x1;
    static constexpr uint32_t FlagMouse = 0x4;

    // With set, the counter becomes 1 (flag nonzero) or 0; otherwise it steps
    // by +1 or -1. Returns the counter. A cursor that becomes or stays
    // visible while it follows the mouse jumps to the mouse position.
    int Show(int flag, int set);
    // Moves the cursor by its actions (see the top of this file).
    void Update();
    // Draws the texture at the position minus the hot spot, through the
    // canvas; nothing while hidden or without a texture or a canvas.
    void Draw();

    bool IsHidden() const { return (flags & FlagHidden) != 0; }

    TName key;
    uint32_t flags = 0;
    TVector position{0.0f, 0.0f, 0.0f, 1.0f};
    // A signed 8-bit counter kept in a 32-bit word.
    int32_t showCounter = 1;
    TInputAction* pMoveUp = nullptr;
    TInputAction* pMoveDown = nullptr;
    TInputAction* pMoveLeft = nullptr;
    TInputAction* pMoveRight = nullptr;
    float speed = 15.0f;
    float exponent = 1.5f;
    TInputAction* pAction[ButtonCount] = {};
    TScript* pScriptActionDown[ButtonCount] = {};
    TScript* pScriptActionUp[ButtonCount] = {};
    float width = 32.0f;
    float height = 32.0f;
    float hotSpotX = 16.0f;
    float hotSpotY = 16.0f;
    TTexture* pTexture = nullptr;
};
