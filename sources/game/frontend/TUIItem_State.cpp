// TUIItem: visibility, enabling, focus, clicks, hotkeys and style.
#include "game/frontend/TUIItem.h"

#include "core/system/TSystemLog.h"
#include "engine/input/TInputManager.h"
#include "game/frontend/TUIManager.h"
#include "game/frontend/UIClickSound.h"

int TUIItem::OnVisibilityChange(int show, int immediate)
{
    (void)immediate;
    // Compares the request with the current state: showing a visible item gives 1, which makes
    // SetVisible stop without changing the flag or firing a list.
    return (show != 0) == IsVisible() ? 1 : 0;
}

void TUIItem::SetVisible(int show, int immediate)
{
    if (show && IsVisible())
    {
        // The item already counts as visible, so no list fires and no layout runs; the call just
        // lets a widget finish or reverse its fade.
        if (immediate)
            OnVisibilityChange(show, AtOnce);
        else if (IsFading())
            OnVisibilityChange(show, Faded); // a fade-out still under way turns back
        return;
    }
    // Layout comes first, so the widget's visibility step and the show callbacks work with current
    // geometry.
    if (show)
        UpdateLayout();
    if (OnVisibilityChange(show, immediate))
        return;
    // The manager hears of a modal item before the flag changes and before the callbacks run.
    if ((flags & FlagModal) && g_UIManager)
    {
        if (show)
            g_UIManager->__ModalShown(this);
        else
            g_UIManager->__ModalHidden(this);
    }
    if (show)
    {
        // The flag changes before the list fires, so callbacks already see the new state from
        // IsVisible.
        flags &= ~FlagHidden;
        showList.Fire(this);
    }
    else
    {
        flags |= FlagHidden;
        hideList.Fire(this);
    }
    // The parent's layout includes this item and its siblings; only a root has to lay itself out.
    if (pParent)
        pParent->UpdateLayout();
    else
        UpdateLayout();
}

void TUIItem::SetEnabled(int enable)
{
    // Returns before the recursion as well, so children whose state differs from an unchanged
    // parent keep it.
    if ((enable != 0) == !IsDisabled())
        return;
    if (enable)
    {
        flags &= ~FlagDisabled;
        enableList.Fire(this);
    }
    else
    {
        flags |= FlagDisabled;
        disableList.Fire(this);
    }
    // Either change drops the pressed and hover state. SetPressed fires the released list, while
    // the hover flag goes without firing mouseLeaveList.
    SetPressed(0);
    flags &= ~FlagHovered;
    for (int i = 0; i < children.Count(); ++i)
        children[i]->SetEnabled(enable);
}

void TUIItem::SetPressed(int on)
{
    const bool pressed = (flags & FlagPressed) != 0;
    if ((on != 0) != pressed)
    {
        if (on)
        {
            flags |= FlagPressed;
            pressedList.Fire(this);
        }
        else
        {
            flags &= ~FlagPressed;
            releasedList.Fire(this);
        }
    }
    // Runs even when the item's own state did not change, so a differing child is still brought in
    // line.
    for (int i = 0; i < children.Count(); ++i)
        children[i]->SetPressed(on);
}

void TUIItem::SetChecked(int on)
{
    flags = on ? flags | FlagChecked : flags & ~FlagChecked;
}

void TUIItem::SetMarked(int on)
{
    flags = on ? flags | FlagMarked : flags & ~FlagMarked;
}

bool TUIItem::HasFocus() const
{
    return g_UIManager && g_UIManager->pFocus == this;
}

int TUIItem::__ChangeFocus(TUIItem* next)
{
    // The refusal comes before anything is changed, so an item that keeps the focus leaves the
    // manager untouched.
    if (OnLostFocus(next))
        return 1;
    // Set before the handler is called, so the handler already sees the new focus. The manager is
    // not checked here; SetFocus and HasFocus have done so for the callers.
    g_UIManager->pFocus = next;
    if (pLostFocusHandler)
        pLostFocusHandler->Call(this, next);
    return 0;
}

void TUIItem::SetFocus()
{
    if (IsDisabled() || !g_UIManager || HasFocus())
        return;
    TUIItem* previous = g_UIManager->pFocus;
    if (!previous)
        g_UIManager->pFocus = this;
    else if (previous->__ChangeFocus(this))
        return;
    // Reached only once the focus is really this item's; previous is null when nothing had it.
    OnGotFocus(previous);
    if (pGotFocusHandler)
        pGotFocusHandler->Call(this, previous);
}

void TUIItem::KillFocus()
{
    // The item may still refuse in OnLostFocus and then keeps the focus; no result reports that.
    if (HasFocus())
        __ChangeFocus(nullptr);
}

int TUIItem::Click(int* click)
{
    if (clickList.IsEmpty())
        return 0;
    // A nonzero result from the callbacks refuses the click: it stays available to other items and
    // makes no sound.
    if (clickList.Fire(this))
        return 1;
    // Clearing the shared click stops items later in the traversal from acting on it. Callers
    // without one pass null.
    if (click)
        *click = 0;
    if (!(flags & FlagSilent))
        __PlayClickSound();
    return 0;
}

int TUIItem::AddHotkey(const char* inputName)
{
    if (hotkeyCount >= MaxHotkeys)
    {
        LOG_ERROR("TUIItem::AddHotkey(): error: ", "'%s': the item holds %d hotkeys already", inputName, MaxHotkeys);
        return 1;
    }
    TInput* input = g_InputManager ? g_InputManager->FindInput(TName(inputName)) : nullptr;
    if (!input)
        return 1;
    aHotkey[hotkeyCount++] = input;
    return 0;
}

void TUIItem::ClearHotkeys()
{
    for (TInput*& hotkey : aHotkey)
        hotkey = nullptr;
    hotkeyCount = 0;
}

void TUIItem::SetStyle(const char* styleName)
{
    // An unknown name leaves the item without a style, not with its previous one.
    pStyle = g_UIManager ? g_UIManager->__FindStyle(styleName) : nullptr;
    if (!pStyle)
    {
        LOG_ERROR("TUIItem::SetStyle(): error: ", "'%s': undefined style", styleName ? styleName : "");
        return;
    }
    const TUIIcon* icon = pStyle->pIcon;
    // The icon sets the size only if a dimension is still zero, so an item sized beforehand is not
    // resized by it. The style's own size has no such condition and replaces an existing size.
    if (icon && icon->pNormal && (size.x == 0.0f || size.y == 0.0f))
        SetSizeFromIcon(icon);
    else if (pStyle->flags & TUIStyle::FlagSize)
        SetSize(pStyle->size);
}
