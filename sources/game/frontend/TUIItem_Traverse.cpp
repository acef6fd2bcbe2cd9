// TUIItem: the input and draw traversals.
#include "game/frontend/TUIItem.h"

#include "engine/input/TInput.h"
#include "engine/system/variables/TDeferredVariable.h"
#include "game/frontend/TUIManager.h"
#include "game/frontend/TUIStyle.h"

namespace {

TDeferredVariable s_UIConsoleShow("console_show");

// Hotkeys do nothing while a menu or an edit holds a select key, an edit
// holds the text input or the console is shown.
bool HotkeysBlocked()
{
    return g_UIState.selectLatch != 0 || g_UIState.pTextInputItem != nullptr ||
           s_UIConsoleShow.GetValue().ToInt() > 0;
}

} // namespace

void TUIItem::ProcessInput(float dt, const TVector& cursor, int* click, TUIItem* capture)
{
    // Stands in for the click where an item may not have it: the item reads 0, and clearing it
    // does not affect the real click.
    int noClick = 0;
    // Hidden items end the traversal here, so their children get no input and their hotkeys do not
    // work.
    if (!IsVisible())
    {
        if (flags & FlagInputWhileHidden)
            OnInput(dt, 0, &noClick);
        return;
    }

    // During a capture, items other than the capturing one are neither hovered nor given the
    // click.
    const bool outside = capture && capture != this;
    int hovered = 0;
    if (!outside && !IsDisabled())
    {
        // The edges count as inside, and the position is the one stored by the last Render.
        hovered = cursor.x >= absolutePosition.x && cursor.x <= absolutePosition.x + size.x &&
                  cursor.y >= absolutePosition.y && cursor.y <= absolutePosition.y + size.y;
    }
    // Enter and leave fire only when the state changes, not on each frame under the cursor.
    if ((hovered != 0) != ((flags & FlagHovered) != 0))
    {
        if (hovered)
        {
            flags |= FlagHovered;
            mouseEnterList.Fire(this);
        }
        else
        {
            flags &= ~FlagHovered;
            mouseLeaveList.Fire(this);
        }
    }
    if ((flags & FlagCountsHover) && hovered && g_UIManager)
        ++g_UIManager->hoveredCount;

    OnInput(dt, hovered, outside ? &noClick : click);
    updateList.Fire(this);

    // Below the capturing item the capture is lifted, so its subtree gets normal input. Elsewhere
    // it is passed on, since the capturing item may lie deeper.
    TUIItem* childCapture = capture == this ? nullptr : capture;
    for (int i = 0; i < children.Count(); ++i)
        children[i]->ProcessInput(dt, cursor, click, childCapture);

    if (hotkeyCount == 0 || clickList.IsEmpty() || HotkeysBlocked())
        return;
    for (int i = 0; i < hotkeyCount; ++i)
    {
        if (aHotkey[i] && aHotkey[i]->WasPressed())
        {
            // Marked before the click, so the callbacks can tell a hotkey from the mouse.
            if (g_UIManager)
                g_UIManager->hotkeyClick = 1;
            Click(click);
        }
    }
}

void TUIItem::Render(const TVector& offset, float parentOpacity)
{
    // An item fading out may already be flagged hidden and must still be drawn.
    if (!IsVisible() && !IsFading())
        return;
    // Opacity multiplies down the tree: 0.5 inside a parent of 0.5 draws at 0.25.
    effectiveOpacity = opacity * parentOpacity;
    absolutePosition = TVector(position.x + offset.x, position.y + offset.y, position.z + offset.z, 1.0f);
    if (Draw())
        return;
    drawList.Fire(this);

    TVector childOffset = absolutePosition;
    // The shift reaches the children's absolute positions, so their hover test follows it too.
    if (pStyle && (pStyle->flags & TUIStyle::FlagChildOffset))
    {
        childOffset.x += pStyle->childOffset.x;
        childOffset.y += pStyle->childOffset.y;
        childOffset.z += pStyle->childOffset.z;
    }
    for (int i = 0; i < children.Count(); ++i)
        children[i]->Render(childOffset, effectiveOpacity);
    // Comes last so that it lies over the children.
    DrawOverlay();
}
