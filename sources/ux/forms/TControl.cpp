// The control record: construction, the state machine that animates the look
// between states, the rectangle setters and the checks of loaded records.
#include "ux/forms/TControl.h"

#include "core/system/TSystemLog.h"
#include "engine/render/materials/TTexture.h"
#include "ux/manager/TUXManager.h"

#include <algorithm>
#include <cstddef>

namespace UX {

namespace {

// IsForm compares a record's Type with this name, so a form is recognised by the name stored in
// the record, not by its C++ type.
const TName s_FormType("TForm");

// Blends the four channels linearly: t = 0 gives from, 1 gives to. It doesn't limit t; Step passes
// a value already held within 0..1.
TColor Mix(const TColor& from, const TColor& to, float t)
{
    return TColor(from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                  from.a + (to.a - from.a) * t);
}

// Current = Base, the image's texture set through its setter so that its
// size follows the texture.
void CopyLook(TTransition& current, const TTransition& base)
{
    current = base;
    current.Image.SetTexture(base.Image.pTexture);
}

} // namespace

int TControl::ClampLoadedCount(int32_t& count, int32_t capacity, const char* className, int index, const char* what)
{
    // Both ends are valid, so a full array passes. With capacity 512, a count of 600 becomes 512
    // and -3 becomes 0, and each returns 1.
    if (count >= 0 && count <= capacity)
        return 0;
    // Logged before the clamp, so that the line shows the count as it was loaded.
    LOG_ERROR("UX::TControl::_ClampLoaded(): error: ", "%s %d: %s %d outside 0..%d; the excess is ignored", className,
              index, what, count, capacity);
    count = std::clamp(count, 0, capacity);
    return 1;
}

TControl::TControl()
{
    // GetEvent walks the events as an array that starts at OnClick, and the run-time field
    // "UX::TControl::events" spans the same block. A member put between them would break both.
    static_assert(offsetof(TControl, OnMessage) == offsetof(TControl, OnClick) + (EventCount - 1) * sizeof(TEvent),
                  "the events lie together in record order");
}

int TControl::_Update(TMouse* mouse, float frameTime, int changed)
{
    (void)mouse, (void)frameTime, (void)changed;
    return 0;
}

int TControl::_OnClick(TMouse* mouse)
{
    (void)mouse;
    return 0;
}

int TControl::_OnMouseUp(TMouse* mouse)
{
    (void)mouse;
    return 0;
}

int TControl::_OnMouseDown(TMouse* mouse)
{
    (void)mouse;
    return 0;
}

int TControl::_OnMouseEnter(TMouse* mouse)
{
    (void)mouse;
    return 0;
}

int TControl::_OnMouseLeave(TMouse* mouse)
{
    (void)mouse;
    return 0;
}

int TControl::_CopyFrom(const TControl* source)
{
    (void)source;
    return 0;
}

int TControl::_OnMessage(TControl* sender, const TName* message)
{
    (void)sender, (void)message;
    return 0;
}

TEvent& TControl::GetEvent(int index)
{
    // An index out of range gets the nearest end: -1 gives OnClick, 17 gives OnMessage.
    return (&OnClick)[std::clamp(index, 0, EventCount - 1)];
}

void TControl::ReleaseEvents()
{
    // Covers just the events declared in TControl; a class that adds its own must override this to
    // release those as well.
    for (int i = 0; i < EventCount; ++i)
        GetEvent(i).Release();
}

bool TControl::IsForm() const
{
    return Type == s_FormType;
}

int TControl::GetChildCount() const
{
    // Clamped at every read too, so loops over aChild stay inside the array whatever the field
    // holds. The field itself isn't changed.
    return std::clamp(childCount, 0, MaxChildren);
}

int TControl::GetBindingCount() const
{
    return std::clamp(bindingCount, 0, MaxBindings);
}

void TControl::_ClampLoaded(const char* className, int index)
{
    ClampLoadedCount(childCount, MaxChildren, className, index, "child count");
    ClampLoadedCount(bindingCount, MaxBindings, className, index, "binding count");
    // State indexes aTransition directly, so it must be 0..5. TargetState may also be 6,
    // StateNone, which is tested before it is used as an index.
    if (State < 0 || State >= StateCount)
        State = StateNormal;
    if (TargetState < 0 || TargetState > StateNone)
        TargetState = StateNone;
}

void TControl::_EvaluateState(int immediate)
{
    bool hovered = (Flags & FlagHovered) != 0;
    bool focused = (Flags & FlagFocused) != 0;
    if (IsForm())
    {
        // A form also shows its hovered look while a child is hovered or the focus lies inside it.
        hovered = hovered || (Flags & (FlagChildHovered | FlagContainsFocus)) != 0;
        focused = focused || (Flags & FlagContainsFocus) != 0;
    }
    // The first match wins: hidden, disabled, hovered, pressed, focused, then normal. A pressed
    // control under the mouse therefore shows the hovered look.
    int32_t wanted = StateNormal;
    if (!IsVisible())
        wanted = StateHidden;
    else if (!IsEnabled())
        wanted = StateDisabled;
    else if (hovered)
        wanted = StateHovered;
    else if (Flags & FlagPressed)
        wanted = StatePressed;
    else if (focused)
        wanted = StateFocused;
    // A transition towards another state completes first; a later
    // evaluation starts the way back.
    if (wanted != State)
        _StartTransition(wanted, immediate);
}

void TControl::_StartTransition(int32_t state, int immediate)
{
    // Step evaluates the state on every call, and State keeps its old value while a transition
    // runs, so the same target arrives here again and again. Without this return the time would
    // restart each step and the transition would never end.
    if (state == TargetState)
        return;
    // A third state cuts the running transition short. If Normal to Hovered is under way and
    // Disabled is wanted, State jumps to Hovered and the new blend starts from that look.
    if (TargetState != StateNone)
        State = TargetState;
    TargetState = state;
    TransitionTime = TransitionLeft = aTransition[state].time;
    if (immediate)
    {
        // A zero time makes Step settle at once. Step evaluates the state again, but the target is
        // already set, so the call returns early and doesn't recurse further.
        TransitionTime = 0.0f;
        Step(0.0f);
    }
}

void TControl::Step(float frameTime)
{
    _EvaluateState(0);
    // Rebuilt from Base each time, because the state's offsets are added below and would otherwise
    // pile up from step to step.
    CopyLook(Current, Base);
    if (TargetState != StateNone)
    {
        TransitionLeft -= frameTime;
        // A state with time 0 settles in the step that starts it. Past this test TransitionTime
        // isn't zero, which the division for t relies on.
        if (TransitionLeft < 0.0f || TransitionTime == 0.0f)
        {
            TransitionLeft = 0.0f;
            State = TargetState;
            TransitionTime = 0.0f;
            TargetState = StateNone;
        }
    }

    // Read after the block above, since State may just have moved to the target.
    const TTransition& from = aTransition[State];
    if (TargetState == StateNone)
    {
        // A state's offsets are relative to Base and are added; its font, colours and insets
        // replace Base's.
        Current.offsets.x += from.offsets.x;
        Current.offsets.y += from.offsets.y;
        Current.offsets.w += from.offsets.w;
        Current.offsets.h += from.offsets.h;
        Current.font = from.font;
        Current.textColor = from.textColor;
        Current.fontSize = from.fontSize;
        Current.textAlignment = from.textAlignment;
        Current.margin = from.margin;
        Current.padding = from.padding;
        Current.color = from.color;
        return;
    }

    const TTransition& to = aTransition[TargetState];
    // With a time of 0.4 and 0.1 left, t is 0.75.
    const float t = std::clamp(1.0f - TransitionLeft / TransitionTime, 0.0f, 1.0f);
    if (to.flags & TTransition::FlagAnimateScale)
    {
        // The scale runs from Base's value, not from the settled state's: Base 1.0, target 1.2 and
        // t 0.5 give 1.1.
        Current.scaleX = Base.scaleX + (to.scaleX - Base.scaleX) * t;
        Current.scaleY = Base.scaleY + (to.scaleY - Base.scaleY) * t;
    }
    Current.offsets.x += from.offsets.x + (to.offsets.x - from.offsets.x) * t;
    Current.offsets.y += from.offsets.y + (to.offsets.y - from.offsets.y) * t;
    Current.offsets.w += from.offsets.w + (to.offsets.w - from.offsets.w) * t;
    Current.offsets.h += from.offsets.h + (to.offsets.h - from.offsets.h) * t;
    // Font, alignment, margin and padding aren't blended; they hold the old state's values until
    // the transition settles.
    Current.font = from.font;
    Current.textAlignment = from.textAlignment;
    Current.fontSize = from.fontSize + (to.fontSize - from.fontSize) * t;
    Current.textColor = Mix(from.textColor, to.textColor, t);
    Current.color = Mix(from.color, to.color, t);
    Current.margin = from.margin;
    Current.padding = from.padding;
    // A state without a font has no usable size to blend from, so the target's font, size and
    // alignment apply from the start.
    if (Current.font.IsEmpty())
    {
        Current.font = to.font;
        Current.fontSize = to.fontSize;
        Current.textAlignment = to.textAlignment;
    }
}

void TControl::SetPressed(int pressed, int immediate)
{
    if (pressed)
        Flags |= FlagPressed;
    else
        Flags &= ~FlagPressed;
    _EvaluateState(immediate);
}

// Left and top margins are the position; right and bottom ones are measured
// from the parent's far content edge, as layout reads them, so that a laid
// out control keeps the rectangle it was given.
void TControl::_StoreAnchorMargins(float x, float y, float width, float height)
{
    // Turns the parent's content size from pixels into this control's units. With 960 pixels and
    // scale 0.5 the parent is 1920 wide, so x 1700 and width 200 store a right margin of -20. No
    // parent or a zero scale counts as size 0.
    const float parentWidth = pParent && Current.scaleX != 0.0f ? pParent->ContentRect.w / Current.scaleX : 0.0f;
    const float parentHeight = pParent && Current.scaleY != 0.0f ? pParent->ContentRect.h / Current.scaleY : 0.0f;
    if (Anchors & AnchorLeft)
        AnchorMargins.left = x;
    if (Anchors & AnchorTop)
        AnchorMargins.top = y;
    if (Anchors & AnchorRight)
        AnchorMargins.right = x + width - parentWidth;
    if (Anchors & AnchorBottom)
        AnchorMargins.bottom = y + height - parentHeight;
}

void TControl::SetRect(float x, float y, float width, float height)
{
    const TTexture* normal = aTransition[StateNormal].Image.pTexture;
    // -1 stays as it is when the normal state has no texture.
    if (width == -1.0f && normal)
        width = static_cast<float>(normal->width);
    if (height == -1.0f && normal)
        height = static_cast<float>(normal->height);
    Base.offsets = TRect{x, y, width, height};
    // While these bits are set, Update lays out this control and its direct children.
    Flags |= FlagPositionSet | FlagSizeSet;
    _StoreAnchorMargins(x, y, width, height);
}

void TControl::SetScreenRect(float x, float y, float width, float height)
{
    // Layout multiplies by the scale, so pixels are divided by it here: at 0.5, a width of 100 is
    // stored as 200. A zero scale counts as 1, and -1 has no special meaning.
    const float scaleX = Current.scaleX != 0.0f ? Current.scaleX : 1.0f;
    const float scaleY = Current.scaleY != 0.0f ? Current.scaleY : 1.0f;
    x /= scaleX, width /= scaleX;
    y /= scaleY, height /= scaleY;
    Base.offsets = TRect{x, y, width, height};
    Flags |= FlagPositionSet | FlagSizeSet;
    _StoreAnchorMargins(x, y, width, height);
}

void TControl::SetPosition(float x, float y)
{
    Base.offsets.x = x;
    Base.offsets.y = y;
    Flags |= FlagPositionSet;
    // Right and bottom margins stay, so a control anchored on both sides is stretched or shrunk
    // rather than moved.
    if (Anchors & AnchorLeft)
        AnchorMargins.left = x;
    if (Anchors & AnchorTop)
        AnchorMargins.top = y;
}

void TControl::SetSize(float width, float height)
{
    const TTexture* normal = aTransition[StateNormal].Image.pTexture;
    if (width == -1.0f && normal)
        width = static_cast<float>(normal->width);
    if (height == -1.0f && normal)
        height = static_cast<float>(normal->height);
    // Margins aren't touched. Where two opposite sides are anchored without centring, Layout takes
    // the length from the margins instead of this size.
    Base.offsets.w = width;
    Base.offsets.h = height;
    Flags |= FlagSizeSet;
}

void TControl::SetBackgroundImage(TTexture* texture, int resize)
{
    BackgroundImage.SetTexture(texture);
    if (resize && texture)
    {
        Base.offsets.w = static_cast<float>(texture->width);
        Base.offsets.h = static_cast<float>(texture->height);
    }
}

void TControl::Refresh()
{
    if (!IsVisible())
        return;
    // The hook comes last, so it finds the look and rectangles already recomputed. Children aren't
    // laid out here.
    Step(0.0f);
    Layout(0);
    _Refresh();
}

} // namespace UX
