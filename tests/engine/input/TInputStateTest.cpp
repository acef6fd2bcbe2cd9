/*
 * Checks how 3-bit action states are packed five to a 16-bit word, and how such words are filled
 * from actions, cleared and merged. A state combines the bits for down, pressed and released, and
 * packing also reports how many states changed.
 */
#include "engine/input/TInputState.h"

#include "InputFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using TInputStateTest = InputTest;

TEST(TInputState, EightyStatesRoundTripFiveToAWordAndLeaveTheTopBitsFree)
{
    uint16_t words[TInputState::WordCount] = {};
    // The factor 5 is odd, so the values run through all eight states, from 3, 0, 5 on, before
    // they repeat.
    for (int i = 0; i < 80; ++i)
        TInputState::SetState(words, i, (i * 5 + 3) & 7);
    for (int i = 0; i < 80; ++i)
        EXPECT_EQ(TInputState::GetState(words, i), (i * 5 + 3) & 7) << i;
    for (uint16_t word : words)
        EXPECT_EQ(word & TInputState::TopBit, 0);
    // State 7 lies in word 1 at bits 6 to 8.
    uint16_t single[TInputState::WordCount] = {};
    TInputState::SetState(single, 7, 5);
    // 7 / 5 gives word 1, and the remainder 2 gives bit 2 * 3 = 6.
    EXPECT_EQ(single[1], 5 << 6);
}

TEST_F(TInputStateTest, PackingWritesDownPressedAndReleasedAndCountsTheChanges)
{
    TInputAction held = MakeAction("Held"), pressed = MakeAction("Pressed"), released = MakeAction("Released");
    TInputAction::Bind(&held, Q(), nullptr);
    TInputAction::Bind(&pressed, Z(), nullptr);
    TInputAction::Bind(&released, A(), nullptr);
    Q()->Set(1.0f);
    // The second Set() brings no new change, so Q counts as down but no longer as pressed; Z is
    // set once and has both bits.
    Q()->Set(1.0f);
    Z()->Set(1.0f);
    A()->Set(1.0f);
    A()->Set(0.0f);
    TInputAction* list[] = {&held, nullptr, &pressed, &released};

    uint16_t words[TInputState::WordCount] = {};
    TInputState::SetState(words, 4, 6);
    // Four list entries go to states 3 to 6. Three of them change, since the null entry leaves
    // state 4 at 6.
    EXPECT_EQ(manager->PackActionStates(words, 4, list, 3), 3);
    EXPECT_EQ(TInputState::GetState(words, 3), TInputState::Down);
    EXPECT_EQ(TInputState::GetState(words, 4), 6) << "a null action leaves its state";
    EXPECT_EQ(TInputState::GetState(words, 5), TInputState::Down | TInputState::Pressed);
    EXPECT_EQ(TInputState::GetState(words, 6), TInputState::Released);
    EXPECT_EQ(manager->PackActionStates(words, 4, list, 3), 0);

    Z()->Set(1.0f);
    EXPECT_EQ(manager->PackActionStates(words, 4, list, 3), 1);
    EXPECT_EQ(TInputState::GetState(words, 5), TInputState::Down);
}

TEST(TInputState, ClearingBitsTouchesTheGivenStatesOrTheFirstForty)
{
    uint16_t words[TInputState::WordCount];
    for (int i = 0; i < 80; ++i)
        TInputState::SetState(words, i, 7);
    // Pressed is 2, so 7 becomes 5 in states 0 to 2. The count -1 further down stands for the
    // first 40: state 0 goes from 5 to 0 and state 39 from 7 to 2.
    TInputManager::ClearActionBits(words, 3, TInputState::Pressed);
    EXPECT_EQ(TInputState::GetState(words, 2), 5);
    EXPECT_EQ(TInputState::GetState(words, 3), 7);
    TInputManager::ClearActionBits(words, -1, TInputState::Down | TInputState::Released);
    EXPECT_EQ(TInputState::GetState(words, 0), 0);
    EXPECT_EQ(TInputState::GetState(words, 39), 2);
    EXPECT_EQ(TInputState::GetState(words, 40), 7);
}

TEST(TInputState, MergingAnUnsetRecordCopiesTheReceivedOneElseOrsItIn)
{
    TInputState received{};
    received.words[0] = 0x0123;
    received.words[5] = 0x0040;
    TInputState local{};
    local.words[0] = TInputState::TopBit | 0x7000;
    local.words[5] = 0x0001;
    TInputState::Merge(local, received);
    // The first merge overwrites: the local 0x7000 is gone, and word 1 gets the top bit although
    // the received word is 0. The second adds bits: 0x0123 | 0x0400 = 0x0523.
    EXPECT_EQ(local.words[0], 0x0123);
    EXPECT_EQ(local.words[1], TInputState::TopBit);
    EXPECT_EQ(local.words[5], 0x0040);

    received.words[0] = 0x0400;
    received.words[5] = 0x0002;
    TInputState::Merge(local, received);
    EXPECT_EQ(local.words[0], 0x0523);
    EXPECT_EQ(local.words[1], TInputState::TopBit);
    EXPECT_EQ(local.words[5], 0x0042);
}

} // namespace
