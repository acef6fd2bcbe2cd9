// The control's mouse: routing from the top control down, enter and leave,
// presses and releases, the capture and the click sound.
#include "ux/forms/TControl.h"

#include "engine/system/nodes/TNodeObject.h"
#include "ux/manager/TUXManager.h"

namespace UX {

namespace {

bool HasCallback(const TEvent& event)
{
    return event.count > 0 || event.lastCount > 0;
}

bool Contains(const TRect& rect, float x, float y)
{
    return x >= rect.x && x <= rect.x + rect.w && y >= rect.y && y <= rect.y + rect.h;
}

} // namespace

void TControl::_ReleaseCaptureIfHeld()
{
    if (g_UXManager && g_UXManager->GetCapture() == this)
        g_UXManager->SetCapture(nullptr);
}

void TControl::RouteMouse(TMouse* mouse)
{
    if (!IsVisible() || !IsEnabled())
        return;
    for (int i = GetChildCount() - 1; i >= 0; --i)
    {
        if (aChild[i])
            aChild[i]->RouteMouse(mouse);
    }
    if (Flags & FlagMouseTransparent)
        return;
    TControl* capture = g_UXManager ? g_UXManager->GetCapture() : nullptr;
    if ((mouse->flags & TMouse::FlagOverControl) || (capture && capture != this))
    {
        _MouseLeave(mouse);
        return;
    }

    if (Contains(Rect, mouse->x, mouse->y))
    {
        _MouseEnter(mouse);
        bool focusMoved = false;
        if ((mouse->buttons & TMouse::AnyPressed) && !(mouse->flags & TMouse::FlagConsumed) && (Flags & FlagHovered))
            focusMoved = Focus() == 0;
        if (mouse->buttons & TMouse::AnyPressOrRelease)
        {
            _MouseButtons(mouse);
            if ((Flags & FlagCapturesMouse) && g_UXManager)
                g_UXManager->SetCapture(this);
        }
        if (!(mouse->buttons & TMouse::AnyDown))
            _ReleaseCaptureIfHeld();
        mouse->flags |= TMouse::FlagOverControl;
        if (focusMoved)
            mouse->flags |= TMouse::FlagConsumed;
        return;
    }

    // A pressed control that captures the mouse keeps it outside its
    // rectangle.
    if ((Flags & FlagMouseDown) && (Flags & FlagCapturesMouse))
    {
        Flags |= FlagHovered;
        for (TControl* ancestor = pParent; ancestor; ancestor = ancestor->pParent)
            ancestor->Flags |= FlagChildHovered;
        mouse->flags |= TMouse::FlagOverControl;
        if (mouse->buttons & TMouse::AnyPressOrRelease)
            _MouseButtons(mouse);
        return;
    }
    _MouseLeave(mouse);
}

// The event goes to the nearest control, from this one up, that has a
// handler for it: a pass-through control without one forwards it.
void TControl::_FireEnterLeave(int index, TMouse* mouse)
{
    TControl* target = this;
    while (!HasCallback(target->GetEvent(index)) && (target->Flags & FlagPassThrough) && target->pParent)
        target = target->pParent;
    target->GetEvent(index).Fire(target, mouse);
}

void TControl::_MouseEnter(TMouse* mouse)
{
    if (Flags & FlagHovered)
        return;
    Flags |= FlagHovered;
    for (TControl* ancestor = pParent; ancestor; ancestor = ancestor->pParent)
        ancestor->Flags |= FlagChildHovered | FlagHoverMark;
    _FireEnterLeave(EventMouseEnter, mouse);
    _OnMouseEnter(mouse);
}

void TControl::_MouseLeave(TMouse* mouse)
{
    if (Flags & FlagHovered)
    {
        Flags &= ~FlagHovered;
        // A control marked this frame has another hovered descendant.
        for (TControl* control = this; control; control = control->pParent)
        {
            if (!(control->Flags & FlagHoverMark))
                control->Flags &= ~FlagChildHovered;
        }
        _FireEnterLeave(EventMouseLeave, mouse);
        _OnMouseLeave(mouse);
    }
    if (Flags & FlagMouseDown)
    {
        _OnMouseUp(mouse);
        OnMouseUp.Fire(this, mouse);
        Flags &= ~FlagMouseDown;
    }
    _ReleaseCaptureIfHeld();
}

void TControl::_MouseButtons(TMouse* mouse)
{
    if (!IsVisible() || !IsEnabled() || (mouse->flags & TMouse::FlagConsumed))
        return;
    for (int i = GetChildCount() - 1; i >= 0; --i)
    {
        if (aChild[i])
            aChild[i]->_MouseButtons(mouse);
        if (mouse->flags & TMouse::FlagConsumed)
            return;
    }
    if ((Flags & FlagMouseTransparent) || !(Flags & FlagHovered))
        return;
    mouse->flags |= TMouse::FlagConsumed;
    // A press and a release of the same frame both run, press first.
    if (mouse->buttons & TMouse::AnyPressed)
    {
        _OnMouseDown(mouse);
        OnMouseDown.Fire(this, mouse);
        Flags |= FlagMouseDown;
    }
    if (mouse->buttons & TMouse::AnyReleased)
    {
        _OnClick(mouse);
        OnClick.Fire(this, mouse);
        _OnMouseUp(mouse);
        OnMouseUp.Fire(this, mouse);
        Flags &= ~FlagMouseDown;
        _PlayClickSound();
    }
}

// A game sound starts when it is enabled, once: a running one goes on.
void TControl::_PlayClickSound()
{
    if (!g_UXManager)
        return;
    if (TNodeObject* sound = g_UXManager->FindClickSound(Style))
        sound->OnEnable(1);
}

} // namespace UX
