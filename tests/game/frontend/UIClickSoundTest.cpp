#include "game/frontend/TUIItem.h"

#include "SoundPlayerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A clicked item of its own, with a callback that answers as told.
class TClickSoundItem : public TUIItem
{
public:
    int Draw() override { return 0; }
};

class TClickAnswer
{
public:
    int OnClick(TUIItem*) { return answer; }
    int answer = 0;
};

class UIClickSoundTest : public SoundPlayerTest
{
protected:
    long ButtonClicks()
    {
        const std::vector<std::string> playing = Playing();
        return std::count(playing.begin(), playing.end(), std::string("ButtonClick"));
    }

    TClickSoundItem item;
    TClickAnswer answer;
};

TEST_F(UIClickSoundTest, AnAcceptedClickPlaysTheButtonClickOnceUnlessTheItemIsSilent)
{
    LoadLevel();
    item.clickList.Add(TrackedNew<TObject1<TClickAnswer, TUIItem*>>(&answer, &TClickAnswer::OnClick));
    int click = 1;

    ASSERT_EQ(item.Click(&click), 0);
    EXPECT_EQ(ButtonClicks(), 1);

    // A refused click plays nothing.
    answer.answer = 1;
    EXPECT_EQ(item.Click(&click), 1);
    EXPECT_EQ(ButtonClicks(), 1);

    // A silent item's accepted click plays nothing either.
    answer.answer = 0;
    item.flags |= TUIItem::FlagSilent;
    EXPECT_EQ(item.Click(&click), 0);
    EXPECT_EQ(ButtonClicks(), 1);
}

} // namespace
