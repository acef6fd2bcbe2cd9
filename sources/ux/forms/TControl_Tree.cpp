// The control tree: children with their tab indices, tab navigation, named
// messages with their sinks and the "$..." messages, key bindings and the
// initialisation of a bound control.
#include "ux/forms/TControl.h"

#include "core/system/TSystemLog.h"
#include "ux/manager/TUXManager.h"

#include <algorithm>

namespace UX {

namespace {

// Where a failed search starts again: below and above every tab index.
constexpr int32_t WrapBelow = -2;
constexpr int32_t WrapAbove = 200000;

// The highest tab index of the focusable, not pass-through controls of the
// subtree, leaving one control out.
int32_t HighestTabIndex(const TControl* control, const TControl* left)
{
    // Starting at 0 means that negative indices never count and that a subtree without a match
    // yields 0. A control that fails the test is still searched for matching descendants.
    int32_t highest = 0;
    if (control != left && (control->Flags & TControl::FlagFocusable) && !(control->Flags & TControl::FlagPassThrough))
        highest = control->TabIndex;
    for (int i = 0; i < control->GetChildCount(); ++i)
    {
        if (const TControl* child = control->GetChild(i))
            highest = std::max(highest, HighestTabIndex(child, left));
    }
    return highest;
}

// The focusable control with the nearest tab index after (next) or before
// the index among visible, enabled, not pass-through controls.
void SearchTab(TControl* control, int32_t tabIndex, bool next, TControl*& best)
{
    // Leaves out the whole subtree, so a focusable child of a pass-through control is not reached
    // by tabbing.
    if (!control->IsVisible() || !control->IsEnabled() || (control->Flags & TControl::FlagPassThrough))
        return;
    if (control->Flags & TControl::FlagFocusable)
    {
        const bool beyond = next ? control->TabIndex > tabIndex : control->TabIndex < tabIndex;
        // The comparison is strict, so of two equal indices the one met first stays, parents
        // before children. Going forward from 3 over 1, 5 and 4, the 1 is not beyond, 5 becomes
        // the best and 4 then replaces it.
        const bool nearer = !best || (next ? control->TabIndex < best->TabIndex : control->TabIndex > best->TabIndex);
        if (beyond && nearer)
            best = control;
    }
    for (int i = 0; i < control->GetChildCount(); ++i)
    {
        if (TControl* child = control->GetChild(i))
            SearchTab(child, tabIndex, next, best);
    }
}

struct TBuiltInMessages
{
    TName click{"$OnClick"};
    TName update{"$OnUpdate"};
    TName activate{"$Activate"};
    TName deactivate{"$Deactivate"};
    TName show{"$Show"};
    TName hide{"$Hide"};
    TName enable{"$Enable"};
    TName disable{"$Disable"};
    TName refresh{"$Refresh"};
    TName focus{"$Focus"};
};

// The names are built on the first call and shared by all controls from then on.
const TBuiltInMessages& BuiltIn()
{
    static const TBuiltInMessages messages;
    return messages;
}

} // namespace

void TControl::AddChild(TControl* child)
{
    // Adding a child to the parent it already has changes nothing, not even its place in the
    // order.
    if (!child || child->pParent == this)
        return;
    if (GetChildCount() >= MaxChildren)
    {
        LOG_ERROR("UX::TControl::AddChild(): error: ", "a control holds %d children already; the child is refused",
                  MaxChildren);
        return;
    }
    // The old parent lets go first, so a child is never listed under two parents. The capacity
    // check comes earlier, so a refused child keeps its old parent.
    if (child->pParent)
        child->pParent->RemoveChild(child);
    // The stored count is set to the one that passed the capacity check, so the append lands
    // within the array.
    childCount = GetChildCount();
    aChild[childCount++] = child;
    child->pParent = this;
    if (TabIndex == 0 && (child->Flags & FlagFocusable) && !(child->Flags & FlagPassThrough))
        child->TabIndex = 1 + HighestTabIndex(child->GetForm(), child);
}

// Returns 0 when the child was found and 1 when it was not. The child is only unlinked, not
// destroyed.
int TControl::RemoveChild(TControl* child)
{
    const int count = GetChildCount();
    for (int i = 0; i < count; ++i)
    {
        if (aChild[i] != child)
            continue;
        // Later children move down one place and keep their order. Removing index 1 of 4 moves 2
        // and 3 to 1 and 2, and slot 3 becomes null.
        std::copy(aChild + i + 1, aChild + count, aChild + i);
        aChild[count - 1] = nullptr;
        childCount = count - 1;
        child->pParent = nullptr;
        return 0;
    }
    return 1;
}

TControl* TControl::_FindTab(int32_t tabIndex, bool next)
{
    TControl* best = nullptr;
    // A search that finds nothing runs once more from beyond the other end. With indices 1 to 3,
    // next after 3 starts again at -2 and gives 1, and previous before 1 starts at 200000 and
    // gives 3. The result is null only if the second search fails too, and it may be the control
    // the search set out from.
    SearchTab(this, tabIndex, next, best);
    if (!best)
        SearchTab(this, next ? WrapBelow : WrapAbove, next, best);
    return best;
}

TControl* TControl::FindNextTab(int32_t tabIndex)
{
    return _FindTab(tabIndex, true);
}

TControl* TControl::FindPrevTab(int32_t tabIndex)
{
    return _FindTab(tabIndex, false);
}

// A control counts as its own ancestor, and a null control gives 0.
int TControl::IsAncestorOf(const TControl* control) const
{
    for (; control; control = control->pParent)
    {
        if (control == this)
            return 1;
    }
    return 0;
}

// Without a form on the way up this returns the root of the tree, so the result is never null.
TControl* TControl::GetForm()
{
    TControl* control = this;
    while (!control->IsForm() && control->pParent)
        control = control->pParent;
    return control;
}

int TControl::IsInTopForm() const
{
    TControl* form = const_cast<TControl*>(this)->GetForm();
    if (!form->IsVisible() || !g_UXManager)
        return 0;
    for (int layer = 0; layer < TUXManager::LayerCount; ++layer)
    {
        if (g_UXManager->GetTopControl(layer) == form)
            return 1;
    }
    return 0;
}

// The sender's ancestors that are message sinks hear the message first, nearest first. They are
// called with forwarded set to 1, so they handle it without climbing again. A nonzero answer from
// one of them ends the dispatch before this control acts.
int TControl::DispatchMessage(TControl* sender, const TName* message, int forwarded)
{
    if (!forwarded && sender)
    {
        for (TControl* sink = sender->pParent; sink; sink = sink->pParent)
        {
            if ((sink->Flags & FlagMessageSink) && sink->DispatchMessage(sender, message, 1) != 0)
                return 1;
        }
    }

    // A built-in message runs its action and still goes on to OnMessage and _OnMessage below. The
    // click and update events pass on the message's sender, not this control.
    const TBuiltInMessages& builtIn = BuiltIn();
    if (*message == builtIn.click)
        OnClick.Fire(sender, nullptr);
    else if (*message == builtIn.update)
        OnUpdate.Fire(sender, nullptr);
    else if (*message == builtIn.activate)
        Activate();
    else if (*message == builtIn.deactivate)
    {
        // Unlike Deactivate(1), this leaves the active ancestors as they are.
        if (Flags & FlagActive)
            _LoseActive();
    }
    else if (*message == builtIn.show)
        Show(0);
    else if (*message == builtIn.hide)
        Hide();
    else if (*message == builtIn.enable)
        Enable();
    else if (*message == builtIn.disable)
        Disable();
    else if (*message == builtIn.refresh)
        Refresh();
    else if (*message == builtIn.focus)
        Focus();

    OnMessage.Fire(this, const_cast<TName*>(message));
    // This answer decides, when the control was called as a sink, whether the message travels
    // further.
    return _OnMessage(sender, message);
}

// Returns 0 once the binding is stored and 1 when the table is full. The input text is parsed
// here, once, and only the parsed form is kept.
int TControl::AddBinding(TName message, TName inputText, int32_t scope)
{
    if (GetBindingCount() >= MaxBindings)
    {
        LOG_ERROR("UX::TControl::AddBinding(): error: ", "a control holds %d key bindings already; '%s' is refused",
                  MaxBindings, message.asChar());
        return 1;
    }
    bindingCount = GetBindingCount();
    TKeyBinding& binding = aBinding[bindingCount++];
    binding.message = message;
    binding.scope = scope;
    binding.bind = TInputBind::Parse(inputText.asChar());
    return 0;
}

void TControl::Initialize()
{
    // The parent's own hook runs before any child is initialised.
    _Initialize();
    if (!IsEnabled())
        _StartTransition(StateDisabled, 1);
    // A nested form's children are initialised when that form is bound.
    for (int i = 0; i < GetChildCount(); ++i)
    {
        if (aChild[i] && !aChild[i]->IsForm())
            aChild[i]->Initialize();
    }
}

} // namespace UX
