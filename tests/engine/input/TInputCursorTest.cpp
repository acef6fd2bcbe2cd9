/*
 * Checks the cursors held by the input manager: the show counter, the choice of the current
 * cursor, and the two ways a cursor moves. The current cursor takes its position from
 * SetCursorPosition while its mouse bit is set. A cursor with actions is moved by UpdateManager
 * instead, which reads the bound inputs. The first cursor serves the mouse tests and the second
 * the action tests.
 */
#include "engine/input/TInputCursor.h"

#include "InputFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Two cursors in the manager's cursor array; the second moves by four
// actions bound to the test driver's inputs.
class TInputCursorTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        for (const char* name : {"Up", "Down", "Left", "Right"})
            actions.push_back(MakeAction(name));
        // The cursor below keeps pointers to elements of the vector, so all four actions are added
        // before an address is taken; a later push_back could move them.
        TInputAction::Bind(&actions[0], Q(), nullptr);
        TInputAction::Bind(&actions[1], Z(), nullptr);
        TInputAction::Bind(&actions[2], A(), nullptr);
        TInputAction::Bind(&actions[3], Axis(), nullptr);
        cursors[0].key = TName("Arrow");
        cursors[1].key = TName("Hand");
        cursors[1].pMoveUp = &actions[0];
        cursors[1].pMoveDown = &actions[1];
        cursors[1].pMoveLeft = &actions[2];
        cursors[1].pMoveRight = &actions[3];
        cursors[1].position = TVector(100.0f, 100.0f, 0.0f, 1.0f);
        manager->SetArray(TInputCursor::TypeId, cursors, 2);
    }

    std::vector<TInputAction> actions;
    TInputCursor cursors[2];
};

TEST_F(TInputCursorTest, ShowAndHideNestThroughTheCounter)
{
    TInputCursor& cursor = cursors[0];
    // The counter starts at 1 and a cursor is hidden at 0 or below. After two hides, at -1, it
    // therefore takes two shows to make it visible again.
    EXPECT_EQ(cursor.Show(0, 0), 0);
    EXPECT_TRUE(cursor.IsHidden());
    EXPECT_EQ(cursor.Show(0, 0), -1);
    EXPECT_EQ(cursor.Show(1, 0), 0);
    EXPECT_TRUE(cursor.IsHidden());
    EXPECT_EQ(cursor.Show(1, 0), 1);
    EXPECT_FALSE(cursor.IsHidden());
    // With 1 as the second argument, showing a visible cursor leaves the counter at 1 instead of
    // raising it to 2.
    EXPECT_EQ(cursor.Show(1, 1), 1);
    EXPECT_EQ(cursor.Show(0, 1), 0);
    EXPECT_TRUE(cursor.IsHidden());
    // Eight-bit arithmetic: past 127 the counter turns negative.
    cursor.showCounter = 127;
    EXPECT_EQ(cursor.Show(1, 0), -128);
    EXPECT_TRUE(cursor.IsHidden());
}

TEST_F(TInputCursorTest, TheCurrentCursorFollowsTheMouse)
{
    EXPECT_EQ(manager->FindCursor(TName("Hand")), &cursors[1]);
    // Finding a cursor does not select it. None is current yet, so the mouse moves none.
    manager->SetCursorPosition(40, 30);
    EXPECT_EQ(cursors[0].position.x, 0.0f);

    manager->SetCursor(&cursors[0]);
    EXPECT_EQ(manager->GetCursor(), &cursors[0]);
    EXPECT_NE(cursors[0].flags & TInputCursor::FlagMouse, 0u);
    EXPECT_EQ(cursors[1].flags & TInputCursor::FlagMouse, 0u);
    manager->SetCursorPosition(-5, 300);
    EXPECT_EQ(cursors[0].position.x, -5.0f);
    EXPECT_EQ(cursors[0].position.y, 300.0f);
    EXPECT_EQ(cursors[0].position.w, 1.0f);

    // Showing a hidden mouse cursor again puts it where the mouse is.
    cursors[0].Show(0, 1);
    // The position is zeroed by hand after this, so that 7 and 8 can come only from the Show call,
    // which reads the mouse position the manager kept.
    manager->SetCursorPosition(7, 8);
    cursors[0].position = TVector(0.0f, 0.0f, 0.0f, 1.0f);
    cursors[0].Show(1, 1);
    EXPECT_EQ(cursors[0].position.x, 7.0f);
    EXPECT_EQ(cursors[0].position.y, 8.0f);

    // Without its mouse bit the current cursor stays where it is.
    cursors[0].flags &= ~TInputCursor::FlagMouse;
    manager->SetCursorPosition(9, 9);
    EXPECT_EQ(cursors[0].position.x, 7.0f);
}

TEST_F(TInputCursorTest, OnlyALoadedCursorBecomesCurrent)
{
    // This cursor lies outside the manager's array, so selecting it is logged as an error and the
    // current one stays.
    TInputCursor stranger;
    manager->SetCursor(&cursors[1]);
    manager->SetCursor(&stranger);
    EXPECT_EQ(manager->GetCursor(), &cursors[1]);
    EXPECT_TRUE(LogHas("TInputManager::SetCursor(): error: the cursor is not one of the 2 loaded cursors"));
    manager->SetCursor(nullptr);
    EXPECT_EQ(manager->GetCursor(), nullptr);
    // The index does not outlive a smaller array.
    manager->SetCursor(&cursors[1]);
    manager->SetArray(TInputCursor::TypeId, cursors, 1);
    EXPECT_EQ(manager->GetCursor(), nullptr);
}

TEST_F(TInputCursorTest, ActionsMoveTheCursorEachFrameByTheShapedValues)
{
    Axis()->Set(0.5f);
    Z()->Set(1.0f);
    manager->UpdateManager(0.5f);
    // The value 0.5 is raised to the power 1.5, about 0.354, and scaled by 15 to a step of about
    // 5.3. The frame time has no part in it: the update of 0.01 below makes a step of the same
    // size.
    const float step = 15.0f * std::pow(0.5f, 1.5f);
    EXPECT_FLOAT_EQ(cursors[1].position.x, 100.0f + step);
    // Down lowers y, and a full value of 1 gives the whole step of 15.
    EXPECT_FLOAT_EQ(cursors[1].position.y, 100.0f - 15.0f);

    // Opposite actions cancel out.
    Q()->Set(1.0f);
    A()->Set(1.0f);
    manager->UpdateManager(0.01f);
    // Right 0.5 less left 1 is -0.5, and the difference is what gets shaped, with its sign kept:
    // -5.3 takes x back to 100. Shaping each value alone would give 5.3 - 15 = -9.7.
    EXPECT_FLOAT_EQ(cursors[1].position.x, 100.0f + step - step);
    EXPECT_FLOAT_EQ(cursors[1].position.y, 100.0f - 15.0f);
    EXPECT_EQ(cursors[0].position.x, 0.0f);
}

TEST_F(TInputCursorTest, TheCursorStaysInsideTheArea)
{
    manager->SetCursorArea(110.0f, 200.0f);
    Axis()->Set(1.0f);
    Z()->Set(1.0f);
    // At 15 a step, x passes 110 in the first update and y passes 0 in the seventh, so ten updates
    // reach both limits.
    for (int i = 0; i < 10; ++i)
        manager->UpdateManager(0.02f);
    EXPECT_EQ(cursors[1].position.x, 110.0f);
    EXPECT_EQ(cursors[1].position.y, 0.0f);
}

TEST_F(TInputCursorTest, AHiddenMouseDrivenOrIncompleteCursorDoesNotMove)
{
    Axis()->Set(1.0f);
    // The three reasons to stand still are tried one at a time, each undone before the next, so
    // that one cannot hide the failure of another.
    cursors[1].Show(0, 1);
    manager->UpdateManager(0.02f);
    EXPECT_EQ(cursors[1].position.x, 100.0f);
    cursors[1].Show(1, 1);
    cursors[1].flags |= TInputCursor::FlagMouse;
    manager->UpdateManager(0.02f);
    EXPECT_EQ(cursors[1].position.x, 100.0f);
    cursors[1].flags &= ~TInputCursor::FlagMouse;
    // Without its up action the cursor does not move sideways either, though the right input is
    // still at 1.
    cursors[1].pMoveUp = nullptr;
    manager->UpdateManager(0.02f);
    EXPECT_EQ(cursors[1].position.x, 100.0f);

    // A missing down action counts 0.
    cursors[1].pMoveUp = &actions[0];
    cursors[1].pMoveDown = nullptr;
    manager->UpdateManager(0.02f);
    // One full step to the right, 100 + 15, shows that a missing down action does not stop the
    // cursor as a missing up action does.
    EXPECT_EQ(cursors[1].position.x, 115.0f);
    EXPECT_EQ(cursors[1].position.y, 100.0f);
}

} // namespace
