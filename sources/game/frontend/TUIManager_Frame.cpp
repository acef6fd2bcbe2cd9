// TUIManager: the per-frame input pass and the draw pass over the roots.
#include "game/frontend/TUIManager.h"

#include "core/system/TTimer.h"
#include "engine/input/TInput.h"
#include "engine/input/TInputAction.h"
#include "engine/input/TInputCursor.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "game/frontend/TUIItem.h"

#include <cfloat>

namespace {

// Whether an input of the action is held down.
bool IsHeld(const TInputAction* action)
{
    // Either of the two inputs is enough; a null action counts as not held.
    return action && ((action->pPrimary && action->pPrimary->IsDown()) ||
                      (action->pSecondary && action->pSecondary->IsDown()));
}

} // namespace

void TUIManager::UpdateManager(float dt)
{
    (void)dt;
    // This runs before the roots take their input. A select press that set the latch therefore
    // stays consumed while the key is down, and menus accept select again from the first frame
    // after its release.
    if (!IsHeld(g_UIState.pSelectAction))
        g_UIState.selectLatch = 0;

    TInputAction* clickAction = pMouseCursor ? pMouseCursor->pAction[0] : nullptr;
    if (clickAction)
    {
        cursorPosition = pMouseCursor->position;
        click = clickAction->WasPressed() ? 1 : 0;
    }
    else
    {
        // Without a cursor nothing is under it.
        cursorPosition = TVector(-FLT_MAX, -FLT_MAX, 0.0f, 1.0f);
        click = 0;
    }
    // Both counters belong to one frame and are cleared before the first root is processed.
    hoveredCount = 0;
    hotkeyClick = 0;

    // Real time, before pause and time scale: the menu stops game time while
    // its own items keep fading.
    const float frameTime = g_Timer ? g_Timer->GetSmoothedTime() : 0.0f;
    const float deviceWidth = g_DeviceManager ? static_cast<float>(g_DeviceManager->GetWidth()) : 0.0f;
    const float deviceHeight = g_DeviceManager ? static_cast<float>(g_DeviceManager->GetHeight()) : 0.0f;
    for (int i = 0; i < roots.Count(); ++i)
    {
        TUIItem* root = roots[i];
        // Reset for each root, otherwise a root without a virtual resolution would inherit the
        // ratio of the one before it.
        g_UIState.rootScaleX = 1.0f;
        g_UIState.rootScaleY = 1.0f;
        TVector cursor = cursorPosition;
        if ((root->flags & TUIItem::FlagVirtualResolution) && deviceWidth > 0.0f && deviceHeight > 0.0f)
        {
            // A virtual width of 1280 on a device 1920 wide gives a ratio of 2/3, so a cursor at
            // 960 becomes 640 for this root. The copy is scaled, and cursorPosition stays in
            // device units for the next root.
            g_UIState.rootScaleX = root->effectiveResolution.x / deviceWidth;
            g_UIState.rootScaleY = root->effectiveResolution.y / deviceHeight;
            cursor.x *= g_UIState.rootScaleX;
            cursor.y *= g_UIState.rootScaleY;
        }
        // All roots share one click through its address, so a change made by one root is seen by
        // those after it. The count is read again on each pass, so a root appended during input is
        // still processed in this frame.
        root->ProcessInput(frameTime, cursor, &click, pCapture);
    }
}

void TUIManager::RenderManager()
{
    if (!g_CanvasManager)
        return;
    const TVector origin{0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < roots.Count(); ++i)
    {
        TUIItem* root = roots[i];
        if (root->flags & TUIItem::FlagVirtualResolution)
            g_CanvasManager->SetApertureSize(root->effectiveResolution.x, root->effectiveResolution.y, 0);
        else
            g_CanvasManager->ResetAperture();
        root->Render(origin, 1.0f);
        // Flushed root by root, so that what this root queued is drawn under its own aperture
        // before the next one changes it.
        g_CanvasManager->Flush();
    }
    // The cursor is drawn last, over the roots, and in device units again.
    g_CanvasManager->ResetAperture();
    if (pMouseCursor)
        pMouseCursor->Draw();
}
