#pragma once
// UX::TTextBox: a line of editable text. While it has the focus it reads the
// input manager's buffered input: characters are inserted at the caret up to
// the maximum length, the arrows, Home and End move the caret (with shift
// they select), Backspace and Delete delete, ctrl+A selects all, ctrl+C and
// ctrl+V copy and paste through the clipboard, and Enter fires OnEnter. The
// mouse places the caret and selects. OnTextChanged fires once per frame in
// which the text changed.
//
// Rules: the text holds at most 127 characters (the record keeps a
// terminator); counts, the maximum length, the caret and the selection read
// from images are held within the text at use.

#include "core/cluster/TClassDescription.h"
#include "engine/input/TInputBind.h"
#include "ux/forms/TControl.h"

#include <cstdint>
#include <string_view>

namespace UX {

class TTextBox : public TControl
{
public:
    static constexpr uint16_t TypeId = 188;
    static constexpr int Capacity = 128;
    static constexpr int MaxCharacters = Capacity - 1;

    // Focusable, capturing the mouse, empty, at most 32 characters.
    TTextBox();

    int _OnFocus() override;
    int _OnLostFocus() override;
    int _Update(TMouse* mouse, float frameTime, int changed) override;
    int _DrawContent() override;
    int _OnClick(TMouse* mouse) override;
    int _OnMouseUp(TMouse* mouse) override;
    int _OnMouseDown(TMouse* mouse) override;

    std::u16string_view GetText() const { return std::u16string_view(text, GetLength()); }
    // Replaces the text, cut to the maximum length; no selection, caret at
    // the end. Fires nothing.
    void SetText(std::u16string_view value);
    int GetLength() const;
    int GetMaxLength() const;
    int GetCaret() const;
    // Start and end of the selection; false without one.
    bool GetSelection(int& start, int& end) const;

    // The caret index for a screen x, with the current font.
    int IndexAt(float x) const;
    // The width in pixels of the first count characters, with the current
    // font (0 without one).
    float WidthOf(int count) const;

    // One buffered input event, as the key pass handles it. changed is set
    // when the text changed, enter when the event was Enter.
    void HandleInput(const TInputBind& event, bool& changed, bool& enter);

    void _ClampLoaded(const char* className, int index);

    void ReleaseEvents() override;

    static TClassDescription& Description();

    int32_t count = 1;
    char16_t text[Capacity] = {};
    int32_t selectionStart = -1;
    int32_t selectionEnd = -1;
    int32_t caret = 0;
    int32_t mouseSelecting = 0;
    float selectionAnchor = 0.0f;
    int32_t MaxLength = 32;
    TEvent OnTextChanged;
    TEvent OnEnter;

private:
    void _SetLength(int length);
    void _ClearSelection();
    void _Select(int start, int end);
    // The mouse selection's anchor as an index within the text.
    int _SelectionAnchor() const;
    // Deletes the selection; false without one.
    bool _DeleteSelection();
    // Deletes the character at index; false outside the text.
    bool _DeleteAt(int index);
    // Inserts at the caret, the selection deleted first; false when the
    // text is full.
    bool _Insert(char16_t character);
    void _CopySelection() const;
    bool _Paste();
    // shift+Left / shift+Right: the caret moves by one and the selection
    // grows or shrinks by the character passed.
    void _ExtendSelection(int by);
    void _SetFont() const;
    void _KeyPass();
};

} // namespace UX
