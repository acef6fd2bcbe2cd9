#pragma once
// TUIEdit: a one-line text input. A click on it takes the text input (one
// edit at a time holds it, with the input manager's buffered input on);
// the keyboard's buffered events bring a key event (with the key's virtual
// code) for every key and a text event for every character, so Backspace,
// ctrl+C, ctrl+V, Escape and Enter act on key events and only text events
// type. Escape cancels and Enter accepts, both giving the input up. Characters
// are refused when excluded, when they are '%', when Ctrl or Alt is held,
// beyond the maximum length, and in alphanumeric-only edits unless they are
// letters or digits ('-' and ' ' after the first character). A paste takes
// the clipboard's characters through the same rules.
//
// The edit list fires once in every frame the text changed (unless quiet)
// and when the input is accepted; the cancel list when it is cancelled.

#include "core/math/TColor.h"
#include "core/system/templates/DArray.h"
#include "core/system/templates/SArray.h"
#include "game/frontend/TUIButton.h"

#include <cstdint>

struct TInputBind;

class TUIEdit : public TUIButton
{
public:
    static constexpr int TextCapacity = 128;
    static constexpr int MaxMaskCharacters = 64;
    // Key codes of the input drivers.
    static constexpr int32_t KeyEscape = 1;
    static constexpr int32_t KeyBackspace = 14;
    static constexpr int32_t KeyEnter = 28;
    static constexpr int32_t KeyConsole = 41;
    static constexpr int32_t KeyC = 46;
    static constexpr int32_t KeyV = 47;
    static constexpr int32_t KeyNumEnter = 98;

    TUIEdit() = default;
    // Gives the text input up when this edit holds it, calling no list.
    ~TUIEdit() override;

    int Draw() override;
    void OnInput(float dt, int hovered, int* click) override;

    // Ends the input of the edit that holds it and takes it.
    void SetInputFocus();
    // How the input ends: its text accepted (Enter, another edit taking the
    // input) or cancelled (Esc).
    enum class TInputEnd : int
    {
        Accepted = 0,
        Cancelled = 1,
    };
    // Gives the input up: the cancel list fires when cancelled, the edit list
    // when accepted.
    void KillInputFocus(TInputEnd end);
    bool HasInput() const { return hasInput != 0; }
    // Whether the character would be typed into the text as it stands.
    bool Accepts(char16_t character) const;
    void SetText(const char16_t* newText) { editText.Set(newText); }
    int GetLength() const { return editText.Count() > 0 ? editText.Count() - 1 : 0; }

    SArray<char16_t, TextCapacity, 0> editText;
    DArray<char, 0> excludedCharacters;
    int32_t maxLength = 32;
    int32_t hasInput = 0;
    int32_t password = 0;
    int32_t alphanumericOnly = 1;
    int32_t keepTextOnCancel = 0;
    // No edit-list call per changed frame.
    int32_t quiet = 0;
    TColor frameColor{1.0f, 1.0f, 1.0f, 1.0f};
    TColor caretColor{1.0f, 1.0f, 1.0f, 1.0f};
    TUIItemList beginEditList;
    TUIItemList cancelList;
    // The key of the key event taken last, while no text event followed.
    int32_t lastKeyId = 0;

private:
    // One buffered event; false when the frame's processing ends.
    bool _TakeEvent(const TInputBind& event, bool* changed);
    // A key event: Escape, Enter, Backspace, ctrl+C and ctrl+V act on it;
    // its value is the key's virtual code, never typed.
    bool _TakeKey(int32_t key, uint32_t modifiers, bool* changed);
    void _Append(char16_t character);
    // The clipboard's characters that pass the typing rules, up to the
    // maximum length.
    bool _Paste();
};
