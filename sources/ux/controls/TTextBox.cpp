// The text box's record, its text and selection, focus and mouse.
#include "ux/controls/TTextBox.h"

#include "engine/input/TInputManager.h"
#include "engine/render/text/TTextureFontManager.h"
#include "ux/forms/ControlDescription.h"

#include <algorithm>

namespace UX {

TTextBox::TTextBox()
{
    Type = TName("TTextBox");
    Flags |= FlagFocusable | FlagCapturesMouse;
}

int TTextBox::GetLength() const
{
    // count includes the terminating zero, so the length is one less; a count of 0 reads as empty
    // too.
    return std::clamp(count - 1, 0, MaxCharacters);
}

int TTextBox::GetMaxLength() const
{
    return std::clamp(MaxLength, 0, MaxCharacters);
}

int TTextBox::GetCaret() const
{
    return std::clamp(caret, 0, GetLength());
}

bool TTextBox::GetSelection(int& start, int& end) const
{
    const int length = GetLength();
    start = std::clamp(selectionStart, 0, length);
    end = std::clamp(selectionEnd, 0, length);
    // The outputs are clamped and written even when this returns false. The raw fields are tested
    // for the -1 of no selection, as the clamped ones would read 0.
    return selectionStart >= 0 && selectionEnd >= 0 && end > start;
}

void TTextBox::_SetLength(int length)
{
    count = length + 1;
    text[length] = u'\0';
}

// Cuts the value to the maximum length and puts the caret at its end; OnTextChanged is not fired
// here.
void TTextBox::SetText(std::u16string_view value)
{
    const int length = std::min(static_cast<int>(value.size()), GetMaxLength());
    std::copy(value.begin(), value.begin() + length, text);
    _SetLength(length);
    _ClearSelection();
    caret = length;
}

void TTextBox::_ClearSelection()
{
    selectionStart = selectionEnd = -1;
}

void TTextBox::_Select(int start, int end)
{
    if (start == end)
    {
        _ClearSelection();
        return;
    }
    selectionStart = std::min(start, end);
    selectionEnd = std::max(start, end);
}

// Closes the gap by moving the tail down: deleting 2..4 from "abcdef" leaves "abef", length 4,
// with the caret at 2.
bool TTextBox::_DeleteSelection()
{
    int start = 0, end = 0;
    if (!GetSelection(start, end))
    {
        _ClearSelection();
        return false;
    }
    const int length = GetLength();
    std::copy(text + end, text + length, text + start);
    _SetLength(length - (end - start));
    _ClearSelection();
    caret = start;
    return true;
}

bool TTextBox::_DeleteAt(int index)
{
    const int length = GetLength();
    if (index < 0 || index >= length)
        return false;
    std::copy(text + index + 1, text + length, text + index);
    _SetLength(length - 1);
    caret = index;
    return true;
}

bool TTextBox::_Insert(char16_t character)
{
    // The selection goes first, so typing over it works in a full box too; the room is measured
    // only afterwards.
    _DeleteSelection();
    const int length = GetLength();
    if (length >= GetMaxLength())
        return false;
    const int at = GetCaret();
    // Copied from the back because the tail moves up over itself; a forward copy would overwrite
    // characters not yet moved.
    std::copy_backward(text + at, text + length, text + length + 1);
    text[at] = character;
    _SetLength(length + 1);
    caret = at + 1;
    return true;
}

// The caret tells which end of the selection moves. Stepping outwards grows it and stepping back
// shrinks it: with 2..5 and the caret at 5, by -1 gives 2..4 and caret 4. A caret at neither end
// starts a new selection; _Select orders the ends if a step crosses over and clears the selection
// when they meet.
void TTextBox::_ExtendSelection(int by)
{
    const int from = GetCaret();
    const int to = from + by;
    if (to < 0 || to > GetLength())
        return;
    int start = 0, end = 0;
    if (!GetSelection(start, end))
        _Select(from, to);
    else if (from == (by < 0 ? start : end))
        _Select(by < 0 ? to : start, by < 0 ? end : to);
    else if (from == (by < 0 ? end : start))
        _Select(by < 0 ? start : to, by < 0 ? to : end);
    else
        _Select(from, to);
    caret = to;
}

int TTextBox::_OnFocus()
{
    if (g_InputManager)
        g_InputManager->BufferedInputEnable();
    _ClearSelection();
    caret = GetLength();
    return 0;
}

int TTextBox::_OnLostFocus()
{
    // Undoes the enable made in _OnFocus, so the two must stay paired.
    if (g_InputManager)
        g_InputManager->BufferedInputDisable();
    _ClearSelection();
    return 0;
}

// Needs the font manager to exist; WidthOf tests it before calling.
void TTextBox::_SetFont() const
{
    g_TextureFontManager->SetFont(Current.font, Current.fontSize * Current.scaleY, 0.0f);
}

float TTextBox::WidthOf(int characters) const
{
    if (characters <= 0 || Current.font.IsEmpty() || !g_TextureFontManager)
        return 0.0f;
    _SetFont();
    return std::max(g_TextureFontManager->GetTextWidthW(text, std::min(characters, GetLength())), 0.0f);
}

int TTextBox::IndexAt(float x) const
{
    if (x < Rect.x)
        return 0;
    const int length = GetLength();
    float before = 0.0f;
    for (int i = 1; i <= length; ++i)
    {
        // Measures the whole prefix each time. With widths 10, 20 and 30 and Rect.x 100, x 115
        // lies on the second character and gives 1, the place before it.
        const float after = WidthOf(i);
        if (x > Rect.x + before && x <= Rect.x + after)
            return i - 1;
        before = after;
    }
    return length;
}

int TTextBox::_OnClick(TMouse* mouse)
{
    if (mouse && !Current.font.IsEmpty())
        caret = IndexAt(mouse->x);
    return 0;
}

int TTextBox::_OnMouseDown(TMouse* mouse)
{
    mouseSelecting = 1;
    if (mouse)
        selectionAnchor = static_cast<float>(IndexAt(mouse->x));
    return 0;
}

int TTextBox::_OnMouseUp(TMouse* mouse)
{
    (void)mouse;
    mouseSelecting = 0;
    _Refresh();
    return 0;
}

int TTextBox::_SelectionAnchor() const
{
    // An image's anchor may be any float, NaN included.
    if (!(selectionAnchor > 0.0f))
        return 0;
    // Limited while still a float, since casting one too large for an int is undefined.
    return static_cast<int>(std::min(selectionAnchor, static_cast<float>(GetLength())));
}

int TTextBox::_Update(TMouse* mouse, float frameTime, int changed)
{
    (void)frameTime, (void)changed;
    if (mouseSelecting && mouse)
    {
        // Between mouse down and mouse up the caret follows the pointer, and the selection spans
        // from the anchor to it in either direction.
        caret = IndexAt(mouse->x);
        _Select(_SelectionAnchor(), caret);
    }
    if (Flags & FlagFocused)
        _KeyPass();
    return 0;
}

void TTextBox::_ClampLoaded(const char* className, int index)
{
    TControl::_ClampLoaded(className, index);
    // One error line for the two lengths: after a cut count the maximum length is clamped
    // silently.
    if (!ClampLoadedCount(count, Capacity, className, index, "text count"))
        ClampLoadedCount(MaxLength, MaxCharacters, className, index, "maximum length");
    else
        MaxLength = std::clamp(MaxLength, 0, MaxCharacters);
}

void TTextBox::ReleaseEvents()
{
    TControl::ReleaseEvents();
    OnTextChanged.Release();
    OnEnter.Release();
}

TClassDescription& TTextBox::Description()
{
    static const TTextBox prototype;
    static const TRunTimeField runTime[] = {UX_CONTROL_RUN_TIME(TTextBox), UX_EVENT_FIELD(TTextBox, OnTextChanged),
                                            UX_EVENT_FIELD(TTextBox, OnEnter)};
    static const TImageRules rules{runTime, {}, &CheckControlPointers};
    static TClassDescription description("UX::TTextBox", TypeId, sizeof(TTextBox), &prototype, 1,
                                         {UX_CONTROL_FIELDS(TTextBox)}, &rules);
    return description;
}

} // namespace UX
