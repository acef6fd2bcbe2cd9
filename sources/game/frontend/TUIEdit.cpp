// TUIEdit: the text input.
#include "game/frontend/TUIEdit.h"

#include "core/system/Clipboard.h"
#include "core/system/WideText.h"
#include "engine/input/TInputBind.h"
#include "engine/input/TInputManager.h"
#include "game/frontend/TUIManager.h"
#include "game/frontend/UIItemPlugin.h"

QUELLARY_UI_ITEM(TUIEdit);

namespace {

// Modifier bits that stop typing: Alt, Ctrl and the driver's 0x10.
constexpr uint32_t TypingStopBits = 0x16;
// The text holds at most this many characters before typing stops.
constexpr int MaxTypedLength = 126;

bool IsLetterOrDigit(char16_t c)
{
    if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
        return true;
    // Latin letters with accents, without the multiplication and division
    // signs.
    return c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7;
}

// One of the excluded characters, each widened as the localization widens
// narrow texts.
bool IsExcluded(const DArray<char, 0>& excluded, char16_t character)
{
    for (int i = 0; i < excluded.Count(); ++i)
    {
        char16_t wide[2] = {};
        __ToWide(wide, 2, &excluded[i], 1);
        if (wide[0] == character)
            return true;
    }
    return false;
}

} // namespace

TUIEdit::~TUIEdit()
{
    // Dropped without a word: whoever listens may be going with the tree.
    if (g_UIState.pTextInputItem == this)
        g_UIState.pTextInputItem = nullptr;
    if (hasInput && g_InputManager)
        g_InputManager->BufferedInputDisable();
}

void TUIEdit::SetInputFocus()
{
    TUIItem* previous = g_UIState.pTextInputItem;
    if (previous == this && hasInput)
        return;
    if (previous && previous != this)
        static_cast<TUIEdit*>(previous)->KillInputFocus(TInputEnd::Accepted);
    g_UIState.pTextInputItem = this;
    hasInput = 1;
    if (g_InputManager)
        g_InputManager->BufferedInputEnable();
}

void TUIEdit::KillInputFocus(TInputEnd end)
{
    if (g_UIState.pTextInputItem == this)
        g_UIState.pTextInputItem = nullptr;
    // Only the edit that turned buffered input on turns it off again.
    if (!hasInput)
        return;
    hasInput = 0;
    // Buffered input stays on while the lists run: a listener that gives the
    // input back (the chat's entry after a line is sent) or to another edit
    // finds the characters typed after this key still buffered, where
    // switching it off would have dropped them. The edit may be gone after
    // the lists.
    if (end == TInputEnd::Cancelled)
        cancelList.Fire(this);
    else
        editList.Fire(this);
    if (g_InputManager)
        g_InputManager->BufferedInputDisable();
}

bool TUIEdit::Accepts(char16_t character) const
{
    if (character == u'%' || character < 0x20)
        return false;
    if (IsExcluded(excludedCharacters, character))
        return false;
    const int length = GetLength();
    if (length > MaxTypedLength || length >= maxLength)
        return false;
    return !alphanumericOnly || IsLetterOrDigit(character) ||
           (length > 0 && (character == u'-' || character == u' '));
}

void TUIEdit::_Append(char16_t character)
{
    const char16_t appended[2] = {character, 0};
    editText.Append(appended);
}

bool TUIEdit::_Paste()
{
    const char16_t* clipboard = __GetClipboardTextW();
    bool changed = false;
    for (const char16_t* c = clipboard; c && *c && GetLength() < maxLength; ++c)
    {
        if (Accepts(*c))
        {
            _Append(*c);
            changed = true;
        }
    }
    return changed;
}

bool TUIEdit::_TakeEvent(const TInputBind& event, bool* changed)
{
    const uint32_t modifiers = event.flags & TInputBind::ModifierMask;
    // The console key is the console's, as a key and as its character.
    if (event.id == KeyConsole && modifiers == 0)
        return true;
    if (event.flags & TInputBind::FlagKey)
    {
        lastKeyId = event.id;
        return _TakeKey(event.id, modifiers, changed);
    }
    const int32_t keyId = lastKeyId;
    lastKeyId = 0;
    // Text: the control characters that keys also send are not typed. The
    // keyboard sends Escape, Enter and Backspace without Ctrl or Alt as
    // their control characters alone: those act as their keys, unless the
    // key event came first.
    if (event.value < 0x20)
    {
        const bool editingKey = event.id == KeyEscape || event.id == KeyEnter || event.id == KeyNumEnter ||
                                event.id == KeyBackspace;
        if (editingKey && event.id != keyId)
            return _TakeKey(event.id, modifiers, changed);
        return true;
    }
    const char16_t character = static_cast<char16_t>(event.value);
    if ((event.flags & TypingStopBits) || GetLength() > MaxTypedLength || character == u'%')
        return false;
    if (IsExcluded(excludedCharacters, character))
        return false;
    if (Accepts(character))
    {
        _Append(character);
        *changed = true;
    }
    return true;
}

bool TUIEdit::_TakeKey(int32_t key, uint32_t modifiers, bool* changed)
{
    if (key == KeyEscape && modifiers == 0)
    {
        if (!keepTextOnCancel && GetLength() > 0)
        {
            editText.Set(static_cast<const char16_t*>(nullptr));
            *changed = true;
        }
        g_UIState.selectLatch = 1;
        KillInputFocus(TInputEnd::Cancelled);
    }
    else if ((key == KeyEnter || key == KeyNumEnter) && modifiers == 0)
    {
        g_UIState.selectLatch = 1;
        KillInputFocus(TInputEnd::Accepted);
    }
    else if (key == KeyBackspace && modifiers == 0)
    {
        const int length = GetLength();
        if (length > 0)
        {
            editText.SetCount(length);
            editText[length - 1] = 0;
            *changed = true;
        }
    }
    else if (key == KeyV && modifiers == TInputBind::FlagCtrl)
    {
        if (_Paste())
            *changed = true;
    }
    else if (key == KeyC && modifiers == TInputBind::FlagCtrl)
    {
        __SetClipboardTextW(editText.Text());
        return false;
    }
    return true;
}

void TUIEdit::OnInput(float dt, int hovered, int* click)
{
    if (*click)
    {
        if (hovered && !hasInput)
        {
            if (beginEditList.Fire(this) == 0)
                SetInputFocus();
            *click = 0;
        }
        else if (!hovered && hasInput)
        {
            KillInputFocus(TInputEnd::Accepted);
        }
    }

    TUIButton::OnInput(dt, hovered, click);

    bool changed = false;
    while (hasInput && g_InputManager && g_InputManager->IsBufferedInputOn())
    {
        const TInputBind event = g_InputManager->GetBufferedInput();
        // The ring answers an all-zero event when it is empty.
        if (event.flags == 0 && event.id == 0 && event.value == 0)
            break;
        if (!_TakeEvent(event, &changed))
            break;
    }
    if (changed && !quiet)
        editList.Fire(this);
}
