// The control's keyboard focus with its active chain, and showing, hiding,
// enabling and disabling, each carried down the subtree.
#include "ux/forms/TControl.h"

#include "ux/manager/TUXManager.h"

namespace UX {

// Climbs from this control to the nearest one that is visible, enabled and focusable, and focuses
// that one. Returns 0 only when the focus really moved; with no candidate, or with a target that
// has the focus already, it returns 1. RouteMouse relies on the 0 to consume the press that moved
// the focus.
int TControl::Focus()
{
    TControl* target = this;
    while (target && !(target->IsVisible() && target->IsEnabled() && (target->Flags & FlagFocusable)))
        target = target->pParent;
    if (!target)
    {
        if (g_UXManager)
            g_UXManager->SetFocus(nullptr);
        return 1;
    }
    if (target->Flags & FlagFocused)
        return 1;
    target->Flags |= FlagFocused | FlagChanged;
    // The previous control loses the focus before the ancestors are marked:
    // they may be shared.
    if (g_UXManager)
        g_UXManager->SetFocus(target);
    for (TControl* ancestor = target->pParent; ancestor; ancestor = ancestor->pParent)
        ancestor->Flags |= FlagContainsFocus;
    // Runs last, so the focus handlers find the focus flag and the ancestors' marks already set.
    target->Activate();
    return 0;
}

void TControl::KillFocus()
{
    if (!(Flags & FlagFocused))
        return;
    // Cleared before the manager is told, so a nested KillFocus on this control returns at once.
    Flags &= ~FlagFocused;
    for (TControl* ancestor = pParent; ancestor; ancestor = ancestor->pParent)
        ancestor->Flags &= ~FlagContainsFocus;
    Deactivate(1);
    if (g_UXManager && g_UXManager->GetFocus() == this)
        g_UXManager->SetFocus(nullptr);
}

void TControl::Activate()
{
    // The climb ends at the first active control, whose ancestors are taken to be active as well.
    // With an active form holding an inactive panel and button, activating the button notifies the
    // button, then the panel, and not the form again.
    for (TControl* control = this; control && !(control->Flags & FlagActive); control = control->pParent)
    {
        control->Flags |= FlagActive | FlagChanged;
        control->_OnFocus();
        control->OnFocus.Fire(control, nullptr);
    }
}

void TControl::_LoseActive()
{
    Flags &= ~FlagActive;
    Flags |= FlagChanged;
    _OnLostFocus();
    OnLostFocus.Fire(this, nullptr);
}

// A nonzero argument carries the loss up through the active ancestors; 0 limits it to this
// control.
void TControl::Deactivate(int up)
{
    for (TControl* control = this; control && (control->Flags & FlagActive); control = up ? control->pParent : nullptr)
        control->_LoseActive();
}

void TControl::_PassParentVisibility(bool visible)
{
    // The earlier answer is kept so that the show or hide hook runs only when the resulting
    // visibility changed.
    const bool was = IsVisible();
    Flags |= FlagChanged;
    if (visible)
        Flags |= FlagParentVisible;
    else
        Flags &= ~FlagParentVisible;
    for (int i = 0; i < GetChildCount(); ++i)
    {
        if (aChild[i])
            aChild[i]->_PassParentVisibility(visible);
    }
    if (!visible)
    {
        // The active flag goes first, so the Deactivate(1) inside KillFocus stops at once and the
        // ancestors stay active.
        if (Flags & FlagActive)
            _LoseActive();
        KillFocus();
    }
    if (IsVisible() != was)
    {
        if (IsVisible())
            _OnShow();
        else
            _OnHide();
    }
}

void TControl::Show(int force)
{
    // A nonzero force repeats the layout, hook and events for a control that is shown already.
    if ((Flags & FlagVisible) && !force)
        return;
    Flags |= FlagVisible | FlagChanged;
    for (int i = 0; i < GetChildCount(); ++i)
    {
        if (aChild[i])
            aChild[i]->_PassParentVisibility(true);
    }
    Layout(1);
    _OnShow();
    OnShow.Fire(this, nullptr);
    OnVisibilityChanged.Fire(this, nullptr);
}

void TControl::Hide()
{
    if (!(Flags & FlagVisible))
        return;
    Flags &= ~FlagVisible;
    Flags |= FlagChanged;
    for (int i = 0; i < GetChildCount(); ++i)
    {
        if (aChild[i])
            aChild[i]->_PassParentVisibility(false);
    }
    // Acts only if this control itself has the focus; a focused descendant gave it up in the pass
    // above.
    KillFocus();
    _OnHide();
    OnHide.Fire(this, nullptr);
    OnVisibilityChanged.Fire(this, nullptr);
    _ReleaseCaptureIfHeld();
}

void TControl::_PassParentEnabled(bool enabled)
{
    // Only flags travel down: descendants get neither the enable hooks nor OnEnabledChanged.
    Flags |= FlagChanged;
    if (enabled)
        Flags |= FlagParentEnabled;
    else
        Flags &= ~FlagParentEnabled;
    for (int i = 0; i < GetChildCount(); ++i)
    {
        if (aChild[i])
            aChild[i]->_PassParentEnabled(enabled);
    }
}

void TControl::Enable()
{
    if (Flags & FlagEnabled)
        return;
    Flags |= FlagEnabled | FlagChanged;
    for (int i = 0; i < GetChildCount(); ++i)
    {
        if (aChild[i])
            aChild[i]->_PassParentEnabled(true);
    }
    _OnEnable();
    OnEnabledChanged.Fire(this, nullptr);
}

// Disabling keeps the focus where it is.
void TControl::Disable()
{
    if (!(Flags & FlagEnabled))
        return;
    Flags &= ~FlagEnabled;
    Flags |= FlagChanged;
    for (int i = 0; i < GetChildCount(); ++i)
    {
        if (aChild[i])
            aChild[i]->_PassParentEnabled(false);
    }
    _OnDisable();
    OnEnabledChanged.Fire(this, nullptr);
    _ReleaseCaptureIfHeld();
}

} // namespace UX
