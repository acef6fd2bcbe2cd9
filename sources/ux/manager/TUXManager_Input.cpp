// The UX manager's input: the events of a frame, the key bindings of the
// key-bound controls and of the focused control, the mouse routed through the
// layers, and the capture.
#include "ux/manager/TUXManager.h"

#include "core/system/TTimer.h"
#include "engine/input/TInput.h"
#include "engine/input/TInputManager.h"
#include "ux/forms/TControl.h"
#include "ux/manager/TControlManager.h"
#include "ux/forms/TLayer.h"

#include <algorithm>

namespace {

const TName s_LeftButton("mbLeftButton");
const TName s_RightButton("mbRightButton");

// A program without a mouse has no such input: asked quietly.
TInput* FindButton(TName name)
{
    return g_InputManager && g_InputManager->FindInputIndex(name) >= 0 ? g_InputManager->FindInput(name) : nullptr;
}

float FrameTime()
{
    return g_Timer ? g_Timer->GetFrameTime() : 0.0f;
}

// Down, pressed and released bits of one input.
int32_t ButtonBits(TInput* input, int32_t down, int32_t pressed, int32_t released)
{
    int32_t bits = 0;
    if (input->WasPressed())
        bits |= pressed;
    if (input->IsDown())
        bits |= down;
    if (input->WasReleased())
        bits |= released;
    return bits;
}

void ClearHoverMarks(UX::TControl* control)
{
    control->Flags &= ~UX::TControl::FlagHoverMark;
    for (int i = 0; i < control->GetChildCount(); ++i)
    {
        if (UX::TControl* child = control->GetChild(i))
            ClearHoverMarks(child);
    }
}

} // namespace

int TUXManager::OnUpdate()
{
    return pFocus || inputClaimed ? 1 : 0;
}

int TUXManager::OnActivate()
{
    focusActive = 1;
    inputQueueCount = 0;
    frameInputCount = 0;
    return 0;
}

void TUXManager::OnDeactivate()
{
    SetFocus(nullptr);
    focusActive = 0;
}

void TUXManager::OnInputEvent(const TInputBind& event)
{
    // The 17th and later events of a frame are dropped.
    if (inputQueueCount < MaxInputEvents)
        aInputQueue[inputQueueCount++] = event;
}

bool TUXManager::_MatchBinding(UX::TControl* control, const UX::TKeyBinding& binding)
{
    for (int i = 0; i < frameInputCount; ++i)
    {
        if (!TInputBind::Equals(aFrameInput[i], binding.bind))
            continue;
        control->DispatchMessage(control, &binding.message, 0);
        return true;
    }
    return false;
}

void TUXManager::_DispatchKeyBound(int& handled)
{
    const int count = std::clamp(keyBound.count, 0, UX::TKeyBoundBlock::Capacity);
    for (int i = 0; i < count; ++i)
    {
        // A handle that gives no control is skipped.
        UX::TControl* control = keyBound.aControl[i].Resolve();
        if (!control || !control->IsVisible() || !control->IsEnabled())
            continue;
        for (int b = 0; b < control->GetBindingCount(); ++b)
        {
            const UX::TKeyBinding& binding = control->aBinding[b];
            bool takesPart = false;
            switch (binding.scope)
            {
            case UX::TKeyBinding::ScopeFocusInside:
                takesPart = control->IsAncestorOf(pFocus) != 0;
                break;
            case UX::TKeyBinding::ScopeTopForm:
                takesPart = control->IsInTopForm() != 0;
                break;
            case UX::TKeyBinding::ScopeAlways:
                takesPart = true;
                break;
            default:
                break;
            }
            if (takesPart && _MatchBinding(control, binding))
                ++handled;
        }
    }
}

void TUXManager::_SampleButtons()
{
    TInput* left = FindButton(s_LeftButton);
    TInput* right = FindButton(s_RightButton);
    if (g_InputManager)
    {
        const TInputCursor* cursor = g_InputManager->GetCursor();
        const TVector& position = cursor ? cursor->position : g_InputManager->GetMousePosition();
        mouse.x = position.x;
        mouse.y = position.y;
    }
    // An object of higher priority in the group took the input: the buttons
    // keep what they were.
    if (!updated)
        return;
    mouse.buttons = 0;
    if (left)
        mouse.buttons |= ButtonBits(left, UX::TMouse::LeftDown, UX::TMouse::LeftPressed, UX::TMouse::LeftReleased);
    if (right)
        mouse.buttons |=
            ButtonBits(right, UX::TMouse::RightDown, UX::TMouse::RightPressed, UX::TMouse::RightReleased);
}

void TUXManager::_ClearHoverMarks()
{
    for (int i = 0; i < LayerCount; ++i)
    {
        if (UX::TLayer* layer = GetLayer(i))
            ClearHoverMarks(layer);
    }
}

void TUXManager::OnFrame()
{
    for (int i = 0; i < LayerCount; ++i)
    {
        UX::TLayer* layer = GetLayer(i);
        aTopControl[i] = layer ? layer->GetTopControl() : nullptr;
    }

    frameInputCount = inputQueueCount;
    std::copy(aInputQueue, aInputQueue + inputQueueCount, aFrameInput);
    inputQueueCount = 0;

    int handled = 0;
    if (frameInputCount > 0)
        _DispatchKeyBound(handled);

    _SampleButtons();
    _ClearHoverMarks();

    const bool updateClaim = inputClaimed || (mouse.buttons & UX::TMouse::AnyPressed);
    if (!updateClaim)
        mouse.buttons = 0;

    const float frameTime = FrameTime();
    mouse.flags = 0;
    for (int i = 0; i < LayerCount; ++i)
    {
        if (UX::TLayer* layer = GetLayer(i))
            layer->Update(&mouse, frameTime);
    }

    mouse.flags = 0;
    for (int i = LayerCount - 1; i >= 0; --i)
    {
        UX::TLayer* layer = GetLayer(i);
        if (!layer)
            continue;
        for (int c = layer->GetControlCount() - 1; c >= 0; --c)
        {
            if (UX::TControl* control = layer->GetControl(c))
                control->RouteMouse(&mouse);
        }
        for (int e = 0; e < layer->GetEffectCount(); ++e)
            layer->GetEffect(e)->Update(frameTime);
    }

    // A click that no control took drops the focus.
    if ((mouse.buttons & UX::TMouse::AnyPressOrRelease) && !(mouse.flags & UX::TMouse::FlagConsumed) && pFocus)
        SetFocus(nullptr);

    if (updateClaim)
        inputClaimed = mouse.flags & (UX::TMouse::FlagOverControl | UX::TMouse::FlagConsumed);
    if (handled > 0)
        inputClaimed = 1;
}

void TUXManager::OnInput(float dt)
{
    (void)dt;
    if (frameInputCount == 0 || !pFocus)
        return;
    UX::TControl* focused = pFocus;
    for (int b = 0; b < focused->GetBindingCount(); ++b)
    {
        const UX::TKeyBinding& binding = focused->aBinding[b];
        if (binding.scope == UX::TKeyBinding::ScopeFocused)
            _MatchBinding(focused, binding);
        // A message may have moved the focus away.
        if (pFocus != focused)
            return;
    }
}

// A capture ends with its control's hold: when the control is hidden or
// disabled, or no longer holds a pressed button. A capture in use goes on.
void TUXManager::UpdateManager(float dt)
{
    (void)dt;
    if (!pCapture)
        return;
    if (!pCapture->IsVisible() || !pCapture->IsEnabled() || !(pCapture->Flags & UX::TControl::FlagMouseDown))
        pCapture = nullptr;
}
