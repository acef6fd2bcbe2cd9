// Combo boxes: the drop-down placed under the box with a row per item, its
// closing when the list loses the focus to anything but the box, a
// selection copying the item's text into the label and firing OnChanged
// once, and the label anchored beside the drop button.
#include "ux/UXFormsFixture.h"

#include <gtest/gtest.h>

namespace {

using UX::TControl;

// One form holds the box and a second form on the same layer holds its drop-down list. buttons[0]
// and labels[0] belong to the box, 1 to 3 to the list's rows, and buttons[4] is an outsider that
// can take the focus.
class UXComboBoxTest : public UXFormsTest
{
protected:
    void SetUp() override
    {
        UXFormsTest::SetUp();
        forms = classes.Make<UX::TForm>(2);
        combo = classes.Make<UX::TComboBox>(1);
        buttons = classes.Make<UX::TButton>(5);
        labels = classes.Make<UX::TLabel>(4);
        list = classes.Make<UX::TGridView>(1);
        UX::TForm& form = forms[0];
        world.Layer(0).AddForm(&form);
        form.SetRect(0.0f, 0.0f, 1000.0f, 800.0f);
        form.AddChild(combo);
        combo->SetRect(500.0f, 100.0f, 200.0f, 40.0f);
        combo->AddChild(&buttons[0]);
        combo->AddChild(&labels[0]);
        combo->_CopyFrom(nullptr);
        // Fills the right end of the 200 wide box: 160 + 40 = 200.
        buttons[0].SetRect(160.0f, 0.0f, 40.0f, 40.0f);
        combo->Flags |= TControl::FlagFocusable;
        form.AddChild(&buttons[4]);
        buttons[4].SetRect(0.0f, 0.0f, 50.0f, 50.0f);
        buttons[4].Flags |= TControl::FlagFocusable;

        // The drop-down: a form holding the list of three rows 30 high.
        UX::TForm& drop = forms[1];
        world.Layer(0).AddForm(&drop);
        drop.SetRect(0.0f, 0.0f, 200.0f, 90.0f);
        drop.AddChild(list);
        list->Anchors = TControl::AnchorLeft | TControl::AnchorRight | TControl::AnchorTop | TControl::AnchorBottom;
        // 3 rows of 30 give the 90 of the drop form's height, which the first test expects to find
        // again.
        list->RowHeight = 30.0f;
        list->rowCount = 3;
        list->Flags |= TControl::FlagFocusable;
        for (int i = 0; i < 3; ++i)
        {
            list->AddChild(&buttons[1 + i]);
            // RowIndex and the slot in aDetail are kept equal, so row i stands for item i.
            buttons[1 + i].RowIndex = i;
            list->aDetail[i] = &buttons[1 + i];
            buttons[1 + i].AddChild(&labels[1 + i]);
            labels[1 + i].DataField = TName("itemname");
        }
        drop.Hide();
        combo->pDropForm = &drop;
        combo->pListBox = list;
        for (const char16_t* text : {u"Spruce", u"Fir", u"Larch"})
        {
            // values and texts are filled in step, so item i has value i and text i: item 2 is
            // "Larch".
            const int i = combo->Items.valueCount++;
            combo->Items.values[i] = i;
            combo->Items.texts[combo->Items.textCount++] = CellOf(text);
        }
        form.Layout(1);
        form.Initialize();
        // Attached after Initialize, so that anything fired while the box is being set up is not
        // counted.
        combo->OnChanged.Assign(&changes, &TFiringCounter::Count);
        combo->OnClick.Assign(&clicks, &TFiringCounter::Count);
    }
    void TearDown() override
    {
        for (int i = 0; i < 2; ++i)
        {
            // The forms are records of the class manager, so both are unlinked from the layer
            // before the base's TearDown removes the classes.
            world.Layer(0).RemoveForm(&forms[i]);
            world.Layer(0).RemoveChild(&forms[i]);
        }
        UXFormsTest::TearDown();
    }

    bool DropShown() const { return forms[1].Flags & TControl::FlagVisible; }

    UX::TForm* forms = nullptr;
    UX::TComboBox* combo = nullptr;
    UX::TButton* buttons = nullptr;
    UX::TLabel* labels = nullptr;
    UX::TGridView* list = nullptr;
    TFiringCounter changes;
    TFiringCounter clicks;
};

TEST_F(UXComboBoxTest, TheDropButtonOpensTheListUnderTheBoxWithARowPerItem)
{
    EXPECT_EQ(TextOf(labels[0].Text), u"Spruce");
    // Fired by hand, with no pointer frame behind it.
    buttons[0].OnClick.Fire(&buttons[0], nullptr);
    ASSERT_TRUE(DropShown());
    const UX::TRect placed = forms[1].Base.offsets;
    EXPECT_EQ(placed.x, combo->Rect.x);
    EXPECT_EQ(placed.y, combo->Rect.y + combo->Rect.h);
    EXPECT_EQ(placed.w, combo->Rect.w);
    EXPECT_EQ(placed.h, 90.0f);
    EXPECT_EQ(ux->GetFocus(), list);
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    // The list's rows are bound in its next update.
    UX::TMouse mouse;
    forms[1].Update(&mouse, 0.0f);
    EXPECT_EQ(TextOf(labels[3].Text), u"Larch");

    // The label toggles too: closed, the box has the focus.
    labels[0].OnClick.Fire(&labels[0], nullptr);
    EXPECT_FALSE(DropShown());
    EXPECT_EQ(ux->GetFocus(), combo);
}

TEST_F(UXComboBoxTest, TheListClosesWhenItLosesTheFocusToAnythingButTheBox)
{
    combo->ToggleDropDown();
    ASSERT_TRUE(DropShown());
    combo->Focus();
    EXPECT_TRUE(DropShown());

    // The list is still open here, so the first call closes it and the second opens it afresh with
    // the focus in the list; moving the focus to buttons[4] then tests the closing.
    combo->ToggleDropDown();
    combo->ToggleDropDown();
    ASSERT_TRUE(DropShown());
    buttons[4].Focus();
    EXPECT_FALSE(DropShown());
}

TEST_F(UXComboBoxTest, ChoosingARowCopiesItsTextFiresOnChangedOnceAndCloses)
{
    combo->ToggleDropDown();
    // labels[3] lies in buttons[3], whose RowIndex is 2, so the third item is chosen.
    labels[3].OnClick.Fire(&labels[3], nullptr);
    EXPECT_EQ(combo->GetSelected(), 2);
    EXPECT_EQ(TextOf(labels[0].Text), u"Larch");
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(clicks.count, 1);
    EXPECT_FALSE(DropShown());
    EXPECT_EQ(ux->GetFocus(), combo);

    // The same item again changes nothing; an index past the items is held.
    combo->SetSelected(2);
    // 10 is held to the last index, 2, which is already selected, so the count of changes stays at
    // 1.
    combo->SetSelected(10);
    EXPECT_EQ(changes.count, 1);
}

TEST_F(UXComboBoxTest, TheLabelIsAnchoredBesideTheDropButton)
{
    UX::TMouse mouse;
    // Marks the box as changed, so that the update places its label anew.
    combo->Flags |= TControl::FlagChanged;
    forms[0].Update(&mouse, 0.0f);
    EXPECT_EQ(labels[0].Anchors,
              TControl::AnchorLeft | TControl::AnchorRight | TControl::AnchorTop | TControl::AnchorBottom);
    // The right margin is the drop button's width, negative: 200 - 40 leaves the label 160.
    EXPECT_EQ(labels[0].AnchorMargins.right, -40.0f);
    EXPECT_EQ(labels[0].Rect.w, 160.0f);
}

} // namespace
