// The text box's key pass over the buffered input of a frame.
#include "ux/controls/TTextBox.h"

#include "core/system/Clipboard.h"
#include "engine/input/TInputManager.h"

#include <algorithm>

namespace UX {

namespace {

// Input ids of the keyboard (InputKeyNames): ctrl+A, ctrl+C and ctrl+V come
// by the letters' ids; ids above the space bar's name keys without a
// character.
constexpr int32_t KeyA = 30;
constexpr int32_t KeyC = 46;
constexpr int32_t KeyV = 47;
constexpr int32_t LastCharacterKey = 57;

// The ids HandleInput compares events with, looked up once from the key names.
struct TTextBoxKeys
{
    TInputBind numbers[10] = {TInputBind::Parse("Num0"), TInputBind::Parse("Num1"), TInputBind::Parse("Num2"),
                              TInputBind::Parse("Num3"), TInputBind::Parse("Num4"), TInputBind::Parse("Num5"),
                              TInputBind::Parse("Num6"), TInputBind::Parse("Num7"), TInputBind::Parse("Num8"),
                              TInputBind::Parse("Num9")};
    int32_t left = TInputBind::Parse("Left").id;
    int32_t right = TInputBind::Parse("Right").id;
    int32_t backspace = TInputBind::Parse("Backspace").id;
    int32_t del = TInputBind::Parse("Delete").id;
    int32_t home = TInputBind::Parse("Home").id;
    int32_t end = TInputBind::Parse("End").id;
    int32_t enter = TInputBind::Parse("Enter").id;
    int32_t numEnter = TInputBind::Parse("NumEnter").id;
};

const TTextBoxKeys& Keys()
{
    // Built on the first call, so the names are not parsed during static initialization.
    static const TTextBoxKeys keys;
    return keys;
}

// An event with all three fields zero is how _KeyPass recognises that the buffer has run out.
bool IsEmpty(const TInputBind& event)
{
    return event.flags == 0 && event.id == 0 && event.value == 0;
}

} // namespace

void TTextBox::_CopySelection() const
{
    int start = 0, end = 0;
    if (!GetSelection(start, end))
        return;
    char16_t copy[Capacity] = {};
    // At most 127 of the 128 zeroed places are filled, so the copy always ends in a terminator.
    // Without a selection the clipboard keeps its content.
    const int length = std::min(end - start, MaxCharacters);
    std::copy(text + start, text + start + length, copy);
    __SetClipboardTextW(copy);
}

bool TTextBox::_Paste()
{
    const char16_t* pasted = __GetClipboardTextW();
    bool inserted = false;
    // _Insert stands first so that an earlier success can't short-circuit it. With room for two
    // characters, pasting "abc" inserts a and b, refuses c and still returns true. A null or empty
    // clipboard text inserts nothing and leaves the selection alone.
    for (; pasted && *pasted; ++pasted)
        inserted = _Insert(*pasted) || inserted;
    return inserted;
}

// The order of the tests matters: the ctrl shortcuts and the named keys must be matched before the
// branch that drops ids above LastCharacterKey and anything with alt or ctrl. changed and enter
// are only ever set here, not cleared, so the caller can gather them over several events.
// Backspace and Delete remove the selection if there is one, and otherwise a single character;
// Backspace with the caret at 0 asks for index -1, which _DeleteAt refuses.
void TTextBox::HandleInput(const TInputBind& event, bool& changed, bool& enter)
{
    const TTextBoxKeys& keys = Keys();
    const bool shift = (event.flags & TInputBind::FlagShift) != 0;
    const bool ctrl = (event.flags & TInputBind::FlagCtrl) != 0;
    const bool alt = (event.flags & TInputBind::FlagAlt) != 0;
    const int32_t id = event.id;

    // The keypad's digits come as character events of their own keys.
    if (!(event.flags & TInputBind::FlagKey))
    {
        for (int digit = 0; digit < 10; ++digit)
        {
            if (id == keys.numbers[digit].id)
            {
                changed = _Insert(static_cast<char16_t>(u'0' + digit)) || changed;
                return;
            }
        }
    }
    if (id == keys.left || id == keys.right)
    {
        const int by = id == keys.left ? -1 : 1;
        if (shift)
            _ExtendSelection(by);
        else
        {
            // At either end of the text the clamp leaves the caret where it is: Left at 0 gives
            // -1, held at 0.
            caret = std::clamp(GetCaret() + by, 0, GetLength());
            _ClearSelection();
        }
    }
    else if (ctrl && id == KeyA)
        _Select(0, GetLength());
    else if (ctrl && id == KeyC)
        _CopySelection();
    else if (ctrl && id == KeyV)
        changed = _Paste() || changed;
    else if (id == keys.backspace)
        changed = (_DeleteSelection() || _DeleteAt(GetCaret() - 1)) || changed;
    else if (id == keys.del)
        changed = (_DeleteSelection() || _DeleteAt(GetCaret())) || changed;
    else if (id == keys.home)
    {
        // The selection needs the old caret, so it is made before the caret moves to 0. With the
        // caret at 4, shift+Home selects 0 to 4.
        if (shift)
            _Select(0, GetCaret());
        else
            _ClearSelection();
        caret = 0;
    }
    else if (id == keys.end)
    {
        // As with Home, the old caret is read before it is moved to the end.
        if (shift)
            _Select(GetCaret(), GetLength());
        else
            _ClearSelection();
        caret = GetLength();
    }
    else if (id == keys.enter || id == keys.numEnter)
        enter = true;
    else if (id > LastCharacterKey || alt || ctrl)
        return;
    // Escape, Tab and the other control characters are no text.
    else if (event.value >= 0x20 && event.value <= 0xFFFF)
        changed = _Insert(static_cast<char16_t>(event.value)) || changed;
}

void TTextBox::_KeyPass()
{
    if (!g_InputManager)
        return;
    bool changed = false;
    bool enter = false;
    // The ring is emptied whatever the events say; a handler that moves the
    // focus away ends buffered input, which empties it too.
    while (g_InputManager->IsBufferedInputOn())
    {
        const TInputBind event = g_InputManager->GetBufferedInput();
        if (IsEmpty(event))
            break;
        HandleInput(event, changed, enter);
    }
    // The events fire after the loop, so ten characters typed within one frame give a single
    // OnTextChanged, and the handlers see the final text. When both are due, OnTextChanged comes
    // before OnEnter.
    if (changed)
        OnTextChanged.Fire(this, nullptr);
    if (enter)
        OnEnter.Fire(this, nullptr);
}

} // namespace UX
