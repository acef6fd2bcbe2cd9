/*
 * Drives a text edit the way a player would: key and character events are queued in the input
 * manager, and a frame run by Step lets the edit take them. The edit must hold the text input
 * first, by a click or SetInputFocus. Results are read from the edit's text, from the journal that
 * its edit and cancel lists write to, and from the global UI state that names the item holding the
 * input. Journal counts add up over a test, so several tests clear the journal before the part
 * they measure.
 */
#include "game/frontend/TUIEdit.h"

#include "WidgetFixture.h"

#include "core/system/Clipboard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class EditTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        edit = Widget<TUIEdit>("TUIEdit", "e", 0, 0, 200, 20);
        // Both lists write to the shared journal under the edit's name, so the tests look for
        // "edit e" and "cancel e".
        edit->editList.Add(Record("edit"));
        edit->cancelList.Add(Record("cancel"));
        Place();
    }
    void TearDown() override
    {
        // The clipboard belongs to no edit, and the copy and paste tests write to it. It is reset
        // here so that their text does not reach a later test.
        __SetClipboardTextW(nullptr);
        WidgetTest::TearDown();
    }
    // A key as the keyboard sends it: the key event with its virtual code,
    // then the control character that some keys also send as text.
    void Key(int32_t id, uint32_t modifiers = 0, int32_t character = 0)
    {
        // 0x100 is added to the id, which keeps the virtual code above the 8-bit characters that
        // Type sends.
        manager->OnInputEvent(TInputBind{modifiers | TInputBind::FlagKey, id, 0x100 + id});
        if (character)
            manager->OnInputEvent(TInputBind{modifiers, id, character});
    }
    // Characters as typed: each key event, then its text event.
    void Type(const std::string& text, uint32_t modifiers = 0)
    {
        // Read as unsigned, so that a byte such as 0xE9 goes out as 233 and not as a negative
        // number.
        for (unsigned char c : text)
        {
            // The key event carries the capital, 'a' (97) as 65, and the text event the character
            // itself. A result of "ab" therefore shows that the text events were the ones typed.
            manager->OnInputEvent(TInputBind{modifiers | TInputBind::FlagKey, 30, c >= 'a' ? c - 32 : c});
            manager->OnInputEvent(TInputBind{modifiers, 30, c});
        }
    }
    // Input frames until the typed events are taken.
    void Frames(int count = 1)
    {
        // The point 500,500 lies outside the edit and no button is down, so these frames deliver
        // typed events without clicking anything.
        for (int i = 0; i < count; ++i)
            Step(edit, 0.02f, 500, 500, 0);
    }
    void StartInput()
    {
        // The point 5,5 is inside the edit. An answer of 0 means that the click was taken.
        ASSERT_EQ(Step(edit, 0.02f, 5, 5, 1), 0);
        ASSERT_TRUE(edit->HasInput());
    }
    std::u16string Text() const { return std::u16string(edit->editText.Text()); }

    TUIEdit* edit = nullptr;
};

TEST_F(EditTest, AClickTakesTheTextInputAndEachTypedCharacterLandsOnce)
{
    EXPECT_EQ(edit->maxLength, 32);
    EXPECT_EQ(edit->alphanumericOnly, 1);
    StartInput();
    EXPECT_EQ(g_UIState.pTextInputItem, edit);
    EXPECT_TRUE(manager->IsBufferedInputOn());

    Type("ab");
    Frames();
    EXPECT_EQ(Text(), u"ab");
    // Two characters taken in one frame make one call of the edit list, not two.
    EXPECT_EQ(Count("edit e"), 1);
    // Backspace's key and its character remove one character.
    Key(TUIEdit::KeyBackspace, 0, '\b');
    Frames();
    EXPECT_EQ(Text(), u"a");
    EXPECT_EQ(Count("edit e"), 2);
    // A frame without change calls nobody.
    Frames();
    EXPECT_EQ(Count("edit e"), 2);
}

TEST_F(EditTest, EscapeCancelsAndEmptiesUnlessTheTextIsKept)
{
    for (int keep : {0, 1})
    {
        edit->keepTextOnCancel = keep;
        edit->SetText(u"ab");
        g_UIJournal.clear();
        // The previous round left the latch at 1. Without this reset the check below would pass
        // even if Escape no longer set it.
        g_UIState.selectLatch = 0;
        StartInput();
        Key(TUIEdit::KeyEscape, 0, 0x1B);
        Frames();
        EXPECT_EQ(Text(), keep ? u"ab" : u"") << "keep " << keep;
        EXPECT_EQ(Count("cancel e"), 1);
        EXPECT_EQ(g_UIState.selectLatch, 1);
        EXPECT_FALSE(edit->HasInput());
        EXPECT_EQ(g_UIState.pTextInputItem, nullptr);
        EXPECT_FALSE(manager->IsBufferedInputOn());
    }
}

TEST_F(EditTest, EnterAndNumEnterAcceptWithTheEditList)
{
    for (int32_t key : {TUIEdit::KeyEnter, TUIEdit::KeyNumEnter})
    {
        g_UIJournal.clear();
        g_UIState.selectLatch = 0;
        StartInput();
        Type("x");
        Key(key, 0, '\r');
        Frames();
        EXPECT_EQ(g_UIState.selectLatch, 1) << "key " << key;
        EXPECT_FALSE(edit->HasInput());
        EXPECT_EQ(Count("cancel e"), 0);
        // Accepted, and changed in the frame.
        EXPECT_EQ(Count("edit e"), 2);
        edit->SetText(u"");
    }
}

// The window system's keyboard sends Backspace, Enter and Escape without
// Ctrl or Alt as their control characters alone, with no key event.
TEST_F(EditTest, BackspaceEnterAndEscapeActFromTheirCharactersAlone)
{
    edit->SetText(u"abc");
    g_UIJournal.clear();
    StartInput();
    manager->OnInputEvent(TInputBind{0, TUIEdit::KeyBackspace, 0x08});
    manager->OnInputEvent(TInputBind{0, TUIEdit::KeyBackspace, 0x08});
    Frames();
    EXPECT_EQ(Text(), u"a");
    manager->OnInputEvent(TInputBind{0, TUIEdit::KeyEnter, 0x0D});
    Frames();
    EXPECT_FALSE(edit->HasInput());
    // One call for the frame with both Backspaces and one for Enter, which accepts although that
    // frame changed no text.
    EXPECT_EQ(Count("edit e"), 2);

    g_UIJournal.clear();
    StartInput();
    manager->OnInputEvent(TInputBind{0, TUIEdit::KeyEscape, 0x1B});
    Frames();
    EXPECT_FALSE(edit->HasInput());
    EXPECT_EQ(Count("cancel e"), 1);
}

TEST_F(EditTest, TheConsoleKeyIsIgnored)
{
    StartInput();
    Key(TUIEdit::KeyConsole, 0, '`');
    Type("a");
    // A single frame is enough for the 'a' behind the console key, so the ignored key does not end
    // the frame's typing as a refused '%' does.
    Frames();
    EXPECT_EQ(Text(), u"a");
    EXPECT_TRUE(edit->HasInput());
}

TEST_F(EditTest, TypingRulesByCase)
{
    // With alphanumericOnly on, '-' and space are dropped at the start but kept after a letter:
    // "-a b-c" gives "a b-c". '/' and '.' are dropped, while 0xE9 counts as a letter. '%' is
    // refused in both modes, and Ctrl or Alt keeps a character from being typed. For "a%b" the
    // first frame takes "a" and drops '%', and the next one takes "b".
    const struct
    {
        int alphanumeric;
        const char* excluded;
        std::string typed;
        uint32_t modifiers;
        std::u16string expected;
    } cases[] = {
        {1, "", "-a b-c", 0, u"a b-c"},  {1, "", " x", 0, u"x"},       {1, "", "a/b.c", 0, u"abc"},
        {1, "", "\xE9t\xE9", 0, u"\u00E9t\u00E9"},  {0, "", "a%b", 0, u"ab"},      {1, "", "a%b", 0, u"ab"},
        {0, "/", "a/b", 0, u"ab"},       {0, "", "-/ .", 0, u"-/ ."},  {0, "", "q", TInputBind::FlagCtrl, u""},
        {0, "", "q", TInputBind::FlagAlt, u""}, {0, "", "Q", TInputBind::FlagShift, u"Q"},
    };
    for (const auto& c : cases)
    {
        edit->SetText(u"");
        edit->alphanumericOnly = c.alphanumeric;
        edit->excludedCharacters.Clear();
        for (const char* e = c.excluded; *e; ++e)
            edit->excludedCharacters.Add(*e);
        edit->SetInputFocus();
        Type(c.typed, c.modifiers);
        // A refused '%' or excluded character ends the frame's typing; the
        // rest follows in the next frames.
        Frames(3);
        EXPECT_EQ(Text(), c.expected) << "typed '" << c.typed << "' alphanumeric " << c.alphanumeric;
        // Ends the input, so that the next case takes it afresh under its own rules.
        edit->KillInputFocus(TUIEdit::TInputEnd::Cancelled);
    }
}

// The excluded characters are the program's 8-bit text: 0x9A is the Slovene
// "\u0161" there, and that letter is refused when typed.
TEST_F(EditTest, AnExcludedLetterBeyondAsciiIsRefusedAsTheLetterItStandsFor)
{
    edit->excludedCharacters.Clear();
    edit->excludedCharacters.Add('\x9A');
    StartInput();
    // The 'b' behind the refused letter shows that later typing still arrives, after the frame
    // that the refusal cuts short.
    for (char16_t typed : {u'\u0161', u'b'})
    {
        manager->OnInputEvent(TInputBind{TInputBind::FlagKey, 30, typed});
        manager->OnInputEvent(TInputBind{0, 30, typed});
    }
    Frames(3);
    EXPECT_EQ(Text(), u"b");
}

TEST_F(EditTest, TheThirtySecondCharacterIsAcceptedAndTheThirtyThirdRefused)
{
    StartInput();
    Type(std::string(31, 'a'));
    Frames();
    ASSERT_EQ(edit->GetLength(), 31);
    // The limit is the default of 32: 'b' becomes the 32nd character and 'c' is dropped. Sending
    // both in one frame shows that the limit holds within a frame too.
    Type("bc");
    Frames();
    EXPECT_EQ(Text(), std::u16string(31, u'a') + u"b");
}

TEST_F(EditTest, CtrlCCopiesTheTextAndCtrlVPastesIt)
{
    edit->SetText(u"abc");
    StartInput();
    Key(TUIEdit::KeyC, TInputBind::FlagCtrl, 3);
    Frames();
    ASSERT_NE(__GetClipboardTextW(), nullptr);
    EXPECT_EQ(std::u16string(__GetClipboardTextW()), u"abc");
    Frames();

    edit->SetText(u"x");
    g_UIJournal.clear();
    // The paste's control character is not pasted a second time.
    Key(TUIEdit::KeyV, TInputBind::FlagCtrl, 0x16);
    Frames();
    // The paste goes in behind the existing "x", and its three characters cost one call of the
    // edit list.
    EXPECT_EQ(Text(), u"xabc");
    EXPECT_EQ(Count("edit e"), 1);
}

TEST_F(EditTest, APasteKeepsToTheTypingRulesAndTheMaximumLength)
{
    edit->maxLength = 31;
    // '%', '/' and the control character are left out, and unlike in typing they do not stop the
    // rest. "abcd" and 27 of the 200 x's fill the 31 allowed.
    __SetClipboardTextW((u"ab%c/d\x01" + std::u16string(200, u'x')).c_str());
    StartInput();
    Key(TUIEdit::KeyV, TInputBind::FlagCtrl);
    Frames();
    EXPECT_EQ(Text(), u"abcd" + std::u16string(27, u'x'));
}

TEST_F(EditTest, AQuietEditCallsItsEditListOnlyWhenAccepted)
{
    edit->quiet = 1;
    StartInput();
    Type("ab");
    Frames();
    EXPECT_EQ(Count("edit e"), 0);
    // Sent without its character: the key event alone is enough to accept.
    Key(TUIEdit::KeyEnter);
    Frames();
    EXPECT_EQ(Count("edit e"), 1);
}

TEST_F(EditTest, AClickElsewhereOrAnotherEditEndsTheInput)
{
    StartInput();
    // A click outside ends the input as an acceptance, so the edit list is called although nothing
    // was typed.
    Step(edit, 0.02f, 500, 500, 1);
    EXPECT_FALSE(edit->HasInput());
    EXPECT_EQ(Count("edit e"), 1);

    StartInput();
    auto* other = Widget<TUIEdit>("TUIEdit", "other", 0, 100, 200, 20);
    // Only one item can hold the text input. Taking it for the other edit accepts the first one,
    // while buffered input stays on for the new holder.
    other->SetInputFocus();
    EXPECT_FALSE(edit->HasInput());
    EXPECT_EQ(Count("edit e"), 2);
    EXPECT_EQ(g_UIState.pTextInputItem, other);
    EXPECT_TRUE(manager->IsBufferedInputOn());

    // A begin-edit list that answers 1 keeps the input away, and the click
    // is taken all the same.
    other->KillInputFocus(TUIEdit::TInputEnd::Cancelled);
    edit->beginEditList.Add(Record("begin", 1));
    EXPECT_EQ(Step(edit, 0.02f, 5, 5, 1), 0);
    EXPECT_EQ(Count("begin e"), 1);
    EXPECT_FALSE(edit->HasInput());
}

TEST_F(EditTest, DeletingTheEditGivesTheTextInputUp)
{
    auto* loose = TrackedNew<TUIEdit>();
    loose->editList.Add(Record("edit"));
    loose->cancelList.Add(Record("cancel"));
    loose->SetInputFocus();
    ASSERT_TRUE(manager->IsBufferedInputOn());
    // Deleted while it holds the input. The global pointer would otherwise point at freed memory.
    // The empty journal shows that neither list is called on the way out.
    TrackedDelete(loose);
    EXPECT_EQ(g_UIState.pTextInputItem, nullptr);
    EXPECT_FALSE(manager->IsBufferedInputOn());
    EXPECT_TRUE(Journal().empty());
}

TEST_F(EditTest, TheOutlineIsFaintWithoutInputAndTheCaretShowsWithIt)
{
    ui->RenderManager();
    // The outline reaches 4 beyond the 200 x 20 edit on the left and right and 2 above and below.
    // Taking the input changes only its alpha, from 0.2 to 1.
    EXPECT_EQ(Count("rectangle -4,-2 204,22 alpha 0.2"), 1);
    EXPECT_EQ(Count("line 2,2 2,18"), 0);
    StartInput();
    g_UIJournal.clear();
    ui->RenderManager();
    EXPECT_EQ(Count("rectangle -4,-2 204,22 alpha 1"), 1);
    EXPECT_EQ(Count("line 2,2 2,18"), 1);
}

} // namespace
