/*
 * Exercises the creation and layout of labels, which hold a caption and a value in two columns and
 * can place an attached item, and the state a new window starts in.
 */
#include "game/frontend/TUILabel.h"

#include "WidgetFixture.h"

#include "game/frontend/TUIWindow.h"

#include <gtest/gtest.h>

namespace {

using LabelTest = WidgetTest;

// A label with a parent becomes its child and can be found there by name; with a null parent it is
// added as the last root. A font size of 0 is not taken over, so the label keeps the manager's
// default.
TEST_F(LabelTest, CreateSetsTheColumnsTextsAlignmentsAndAPositiveFontSize)
{
    auto* parent = Widget<TUIItem>("TTestButton", "parent", 0, 0, 400, 300);
    TUILabel* label = TUILabel::Create(parent, "speed", 200, 30, 120, "caption", "value", 1, 2, 18);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->pParent, parent);
    EXPECT_EQ(parent->FindItem(TName("speed")), label);
    EXPECT_EQ(label->size.x, 200.0f);
    EXPECT_EQ(label->size.y, 30.0f);
    EXPECT_EQ(label->valueColumn, 120.0f);
    EXPECT_STREQ(label->text.c_str(), "caption");
    EXPECT_STREQ(label->valueText.c_str(), "value");
    EXPECT_EQ(label->textAlignment, 1);
    EXPECT_EQ(label->valueAlignment, 2);
    EXPECT_EQ(label->fontSize, 18.0f);

    TUILabel* root = TUILabel::Create(nullptr, "root", 100, 20, 50, "", "", 0, 0, 0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ui->GetRoot(ui->GetRootCount() - 1), root);
    EXPECT_EQ(root->fontSize, ui->defaultFontSize);
}

TEST_F(LabelTest, TheAttachedItemIsCentredDownTheLabel)
{
    TUILabel* label = TUILabel::Create(nullptr, "label", 200, 31, 100, "", "", 0, 0, 0);
    TUIItem* box = Child(label, "box", 0, 0, 20, 20);
    // The box is both a child of the label and its attached item, and the label's layout sets its
    // position.
    label->pAttached = box;
    label->attachedX = 150.0f;
    label->UpdateLayout();
    EXPECT_EQ(box->position.x, 150.0f);
    // The exact middle is (31 - 20) / 2 = 5.5, which is rounded to the whole pixel 6.
    EXPECT_EQ(box->position.y, 6.0f);
}

// The test sets none of these values itself: a new window already counts as shown and has the flag
// for input while hidden.
TEST_F(LabelTest, AWindowIsAButtonWithALargerFont)
{
    auto* window = Widget<TUIWindow>("TUIWindow", "w", 0, 0, 100, 100);
    EXPECT_EQ(window->fontSize, 16.0f);
    EXPECT_EQ(window->fadeState, TUIButton::FadeShown);
    EXPECT_NE(window->flags & TUIItem::FlagInputWhileHidden, 0u);
}

} // namespace
