// Text boxes with buffered input through the input manager: the key table
// row by row, the maximum length with typing and pasting, copying, the
// events after a pass, buffered input with the focus, and the counts of
// images held within the record.
#include "ux/UXFormsFixture.h"
#include "core/system/Clipboard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using UX::TControl;

// Both handlers append to one vector, so a test can compare how often the events came and also in
// which order, OnTextChanged against OnEnter. Nothing empties the vector between two passes of one
// test; a test that types twice clears it itself.
struct TTextBoxJournal
{
    void Changed(TControl* sender, void* argument)
    {
        (void)sender, (void)argument;
        events.push_back("OnTextChanged");
    }
    void Enter(TControl* sender, void* argument)
    {
        (void)sender, (void)argument;
        events.push_back("OnEnter");
    }
    std::vector<std::string> events;
};

// The box sits at (10, 10), 400 by 40, in a form at the origin, and has the focus when a test
// begins. Tests reach it in two ways: Type sends events through a whole frame, as a user would,
// while direct writes to the box's fields set up a starting state.
class UXTextBoxTest : public UXFormsTest
{
protected:
    void SetUp() override
    {
        UXFormsTest::SetUp();
        form = classes.Make<UX::TForm>(1);
        box = classes.Make<UX::TTextBox>(1);
        world.Layer(0).AddForm(form);
        form->SetRect(0.0f, 0.0f, 600.0f, 200.0f);
        form->AddChild(box);
        box->SetRect(10.0f, 10.0f, 400.0f, 40.0f);
        form->Layout(1);
        // Both events go to the same journal object, which is a member of the fixture and so is
        // new for every test.
        box->OnTextChanged.Assign(&journal, &TTextBoxJournal::Changed);
        box->OnEnter.Assign(&journal, &TTextBoxJournal::Enter);
        // Without the focus the box takes no typed events, so a test that calls KillFocus has to
        // call Focus again before it types.
        box->Focus();
    }
    void TearDown() override
    {
        // The form is taken off the layer as a form and as a child before the base fixture tears
        // down.
        world.Layer(0).RemoveForm(form);
        world.Layer(0).RemoveChild(form);
        UXFormsTest::TearDown();
    }

    // One frame with the events, the pointer away from the form.
    void Type(std::vector<TInputBind> events) { Frame(1900.0f, 1190.0f, 0.0f, 0.0f, std::move(events)); }

    // An empty vector stands for no selection, so an expected {} in the tests means that
    // GetSelection answered false, not that it gave 0 and 0.
    std::vector<int> Selection() const
    {
        int start = 0, end = 0;
        if (!box->GetSelection(start, end))
            return {};
        return {start, end};
    }

    UX::TForm* form = nullptr;
    UX::TTextBox* box = nullptr;
    TTextBoxJournal journal;
};

// A row holds the box's state before, one input event, and the state and events expected after it.
// A selection is either empty or has exactly two entries, start and end; the loop reads entry 1
// whenever the vector is not empty.
struct TKeyRow
{
    const char* name;
    std::u16string text;
    int caret;
    std::vector<int> selection;
    TInputBind event;
    std::u16string expectedText;
    int expectedCaret;
    std::vector<int> expectedSelection;
    std::vector<std::string> events;
};

// The rows share one box but do not depend on one another, because text, caret and selection are
// all written again before the event. For example, "abc" with the caret at 2 and 0 to 2 selected
// becomes "c" after Backspace, with the caret at 0 and one OnTextChanged.
TEST_F(UXTextBoxTest, EachRowOfTheKeyTable)
{
    const std::vector<std::string> changed = {"OnTextChanged"};
    const std::vector<std::string> none;
    // Left and Right with a selection move the caret by one from where it stands and do not jump
    // to an edge of the selection: from 2 with 0 to 3 selected, Left gives 1. Rows that leave the
    // text as it was expect no OnTextChanged.
    const std::vector<TKeyRow> rows = {
        {"keypad 7 types 7", u"abc", 3, {}, Typed("Num7"), u"abc7", 4, {}, changed},
        {"keypad 0 types 0 at the caret", u"abc", 1, {}, Typed("Num0"), u"a0bc", 2, {}, changed},
        {"a keypad key event types nothing", u"abc", 3, {}, Typed("Num7", 0, TInputBind::FlagKey), u"abc", 3, {},
         none},
        {"Left moves and drops the selection", u"abc", 2, {0, 3}, Typed("Left"), u"abc", 1, {}, none},
        {"Left stops at 0", u"abc", 0, {}, Typed("Left"), u"abc", 0, {}, none},
        {"Right moves and drops the selection", u"abc", 1, {0, 1}, Typed("Right"), u"abc", 2, {}, none},
        {"Right stops at the end", u"abc", 3, {}, Typed("Right"), u"abc", 3, {}, none},
        {"shift+Left starts a selection", u"abc", 3, {}, Typed("shift+Left"), u"abc", 2, {2, 3}, none},
        {"shift+Left grows it", u"abc", 2, {2, 3}, Typed("shift+Left"), u"abc", 1, {1, 3}, none},
        {"shift+Right shrinks it to nothing", u"abc", 2, {2, 3}, Typed("shift+Right"), u"abc", 3, {}, none},
        {"shift+Right starts one", u"abc", 1, {}, Typed("shift+Right"), u"abc", 2, {1, 2}, none},
        {"ctrl+A selects everything", u"abc", 1, {}, Typed("ctrl+A", 1), u"abc", 1, {0, 3}, none},
        {"ctrl+A of no text selects nothing", u"", 0, {}, Typed("ctrl+A", 1), u"", 0, {}, none},
        {"Backspace deletes before the caret", u"abc", 2, {}, Typed("Backspace", 8), u"ac", 1, {}, changed},
        {"Backspace deletes the selection", u"abc", 2, {0, 2}, Typed("Backspace", 8), u"c", 0, {}, changed},
        {"Backspace at 0 deletes nothing", u"abc", 0, {}, Typed("Backspace", 8), u"abc", 0, {}, none},
        {"Delete deletes at the caret", u"abc", 1, {}, Typed("Delete"), u"ac", 1, {}, changed},
        {"Delete at the end deletes nothing", u"abc", 3, {}, Typed("Delete"), u"abc", 3, {}, none},
        {"Delete deletes the selection", u"abc", 1, {1, 3}, Typed("Delete"), u"a", 1, {}, changed},
        {"Home goes to 0", u"abc", 2, {0, 1}, Typed("Home"), u"abc", 0, {}, none},
        {"shift+Home selects to 0", u"abc", 2, {}, Typed("shift+Home"), u"abc", 0, {0, 2}, none},
        {"End goes to the end", u"abc", 0, {}, Typed("End"), u"abc", 3, {}, none},
        {"shift+End selects to the end", u"abc", 1, {}, Typed("shift+End"), u"abc", 3, {1, 3}, none},
        {"Enter fires OnEnter", u"abc", 1, {}, Typed("Enter", 13), u"abc", 1, {}, {"OnEnter"}},
        {"NumEnter fires OnEnter", u"abc", 1, {}, Typed("NumEnter", 13), u"abc", 1, {}, {"OnEnter"}},
        {"an id above 57 is ignored", u"abc", 1, {}, Typed("F1", 'x'), u"abc", 1, {}, none},
        {"alt is ignored", u"abc", 1, {}, Typed("alt+x", 'x'), u"abc", 1, {}, none},
        {"ctrl is ignored", u"abc", 1, {}, Typed("ctrl+x", 24), u"abc", 1, {}, none},
        {"a character is inserted", u"abc", 1, {}, Typed("x", 'x'), u"axbc", 2, {}, changed},
        {"a character replaces the selection", u"abc", 2, {0, 2}, Typed("x", 'X'), u"Xc", 1, {}, changed},
        {"a control character is no text", u"abc", 1, {}, Typed("Tab", '\t'), u"abc", 1, {}, none},
    };
    for (const TKeyRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        box->SetText(row.text);
        // The caret is written after SetText, so the row's position holds wherever SetText leaves
        // it.
        box->caret = row.caret;
        // Both ends at -1 mean no selection. Writing them in every turn keeps a selection from one
        // row out of the next.
        box->selectionStart = row.selection.empty() ? -1 : row.selection[0];
        box->selectionEnd = row.selection.empty() ? -1 : row.selection[1];
        // Cleared after the state is set up, so that what is compared below comes from the typed
        // event.
        journal.events.clear();
        Type({row.event});
        EXPECT_EQ(box->GetText(), row.expectedText);
        EXPECT_EQ(box->GetCaret(), row.expectedCaret);
        EXPECT_EQ(Selection(), row.expectedSelection);
        EXPECT_EQ(journal.events, row.events);
    }
}

// The maximum of 32 is the one the box is made with, as the test sets none. With 31 characters the
// first one typed fits and fires the event; the next is refused, and a refused character must not
// fire OnTextChanged.
TEST_F(UXTextBoxTest, TheThirtySecondCharacterIsTakenAndTheThirtyThirdRefused)
{
    box->SetText(std::u16string(31, u'a'));
    Type({Typed("x", 'x')});
    EXPECT_EQ(box->GetLength(), 32);
    EXPECT_EQ(journal.events, (std::vector<std::string>{"OnTextChanged"}));
    journal.events.clear();
    Type({Typed("y", 'y')});
    EXPECT_EQ(box->GetText(), std::u16string(31, u'a') + u"x");
    EXPECT_TRUE(journal.events.empty());

    // A paste keeps the characters that fit, and changes the text once.
    box->SetText(std::u16string(28, u'a'));
    // With the caret at 0 the paste goes in front. There is room for 32 - 28 = 4 characters, so
    // "0123" is inserted, the other six are dropped and the caret ends at 4.
    box->caret = 0;
    __SetClipboardTextW(u"0123456789");
    Type({Typed("ctrl+V", 22)});
    EXPECT_EQ(box->GetText(), u"0123" + std::u16string(28, u'a'));
    EXPECT_EQ(box->GetCaret(), 4);
    EXPECT_EQ(journal.events, (std::vector<std::string>{"OnTextChanged"}));
}

// A copy without a selection must leave the clipboard alone, which is why a known text is put
// there first.
TEST_F(UXTextBoxTest, CopyPutsTheSelectionOnTheClipboardAndPasteInsertsIt)
{
    box->SetText(u"forest");
    box->caret = 0;
    __SetClipboardTextW(u"kept");
    Type({Typed("ctrl+C", 3)});
    EXPECT_EQ(std::u16string(__GetClipboardTextW()), u"kept");

    // All four events arrive in one frame and are handled in order. shift+End selects 0 to 6, the
    // copy takes those six characters, End moves without shift, and the paste lands behind the
    // text: 6 + 6 = 12.
    Type({Typed("shift+End"), Typed("ctrl+C", 3), Typed("End"), Typed("ctrl+V", 22)});
    EXPECT_EQ(std::u16string(__GetClipboardTextW()), u"forest");
    EXPECT_EQ(box->GetText(), u"forestforest");
    EXPECT_EQ(box->GetCaret(), 12);
}

// Enter is typed first, yet OnTextChanged comes first in the journal, since the events are fired
// after the whole pass. The three characters and the Backspace together give a single
// OnTextChanged.
TEST_F(UXTextBoxTest, APassFiresOnTextChangedOnceThenOnEnter)
{
    box->SetText(u"");
    Type({Typed("Enter", 13), Typed("o", 'o'), Typed("a", 'a'), Typed("k", 'k'), Typed("Backspace", 8)});
    EXPECT_EQ(box->GetText(), u"oa");
    EXPECT_EQ(journal.events, (std::vector<std::string>{"OnTextChanged", "OnEnter"}));

    // Without the focus the box reads nothing, and buffered input is off.
    box->KillFocus();
    EXPECT_FALSE(manager->IsBufferedInputOn());
    journal.events.clear();
    Type({Typed("z", 'z')});
    EXPECT_EQ(box->GetText(), u"oa");
    EXPECT_TRUE(journal.events.empty());
    box->Focus();
    EXPECT_TRUE(manager->IsBufferedInputOn());
    EXPECT_EQ(box->GetCaret(), 2);
}

// The fields are written directly, past the checks of the box's own methods, and SetArray has to
// bring them back into range. A text of 127 units is the longest that results, so the caret goes
// from 900 to 127 and the selection from 2..4000 to 2..127.
TEST_F(UXTextBoxTest, CountsAndTheMaximumFromAnImageAreHeldWithinTheText)
{
    box->KillFocus();
    box->count = 300;
    box->MaxLength = 500;
    box->caret = 900;
    box->selectionStart = 2;
    box->selectionEnd = 4000;
    // Every unit is filled, so there is no zero in the array at which a search for the end could
    // stop.
    for (char16_t& unit : box->text)
        unit = u'w';
    classes.Manager<UX::TTextBox>().SetArray(UX::TTextBox::TypeId, box, 1);
    EXPECT_EQ(LogLinesAt(90, "UX::TTextBox 0: text count 300 outside 0..128").size(), 1u);
    // The first search finds the line about the count; this one counts all lines for the box. One
    // in both means that the maximum of 500, though out of range too, adds no second line.
    EXPECT_EQ(LogLinesAt(90, "UX::TTextBox 0:").size(), 1u);
    EXPECT_EQ(box->GetLength(), 127);
    EXPECT_EQ(box->GetMaxLength(), 127);
    EXPECT_EQ(box->GetCaret(), 127);
    EXPECT_EQ(Selection(), (std::vector<int>{2, 127}));

    box->Focus();
    // End comes before the x because a typed character would replace a selection. The text is full
    // at 127, so x is refused, and shift+Home then selects all of it for the copy.
    Type({Typed("End"), Typed("x", 'x'), Typed("shift+Home"), Typed("ctrl+C", 3)});
    EXPECT_EQ(box->GetLength(), 127);
    EXPECT_EQ(std::u16string(__GetClipboardTextW()), std::u16string(127, u'w'));

    // A maximum alone out of range is its own line.
    box->KillFocus();
    box->count = 1;
    // One above the highest maximum allowed, while the count of 1 is in range, so the maximum is
    // reported by itself this time.
    box->MaxLength = 128;
    classes.Manager<UX::TTextBox>().SetArray(UX::TTextBox::TypeId, box, 1);
    EXPECT_EQ(LogLinesAt(90, "UX::TTextBox 0: maximum length 128 outside 0..127").size(), 1u);
}

// The anchor is a float and may hold what no text position can be. NaN and -4 are taken as 0,
// which meets the caret and leaves no selection; 1e30 is held at 6, the length; 2.5 becomes 2.
TEST_F(UXTextBoxTest, AMouseSelectionAnchorFromAnImageIsHeldWithinTheText)
{
    struct TAnchorRow
    {
        float anchor;
        std::vector<int> expectedSelection;
    };
    // The pointer left of the text: the caret goes to 0 and the selection
    // runs from 0 to the anchor, held within the six characters.
    const TAnchorRow rows[] = {
        {std::nanf(""), {}},
        {-4.0f, {}},
        {1.0e30f, {0, 6}},
        {2.5f, {0, 2}},
    };
    for (const TAnchorRow& row : rows)
    {
        SCOPED_TRACE(row.anchor);
        box->SetText(u"abcdef");
        // The drag is set up by hand, as if the record had been stored in the middle of one, so
        // the anchor is used without a mouse press that would set it anew.
        box->mouseSelecting = 1;
        box->selectionAnchor = row.anchor;
        Frame(0.0f, 0.0f);
        EXPECT_EQ(box->GetCaret(), 0);
        EXPECT_EQ(Selection(), row.expectedSelection);
    }
}

} // namespace
