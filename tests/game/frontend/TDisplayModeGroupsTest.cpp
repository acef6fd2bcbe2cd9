// The display modes by aspect: the groups of sizes, the modes kept, the
// current size's place and a window that matches no mode.
#include "UIFixture.h"

#include "game/frontend/TDisplayModeGroups.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> GroupLabels(const TDisplayModeGroups& groups, int group)
{
    std::vector<std::string> labels;
    for (int i = 0; i < groups.GetCount(group); ++i)
        labels.emplace_back(groups.GetLabel(group, i));
    return labels;
}

} // namespace

TEST(DisplayModeGroupsTest, ASizeFallsIntoTheGroupOfItsShape)
{
    struct TCase
    {
        float width, height;
        int group;
    };
    // 1024x768 is 1.33 and goes to group 0, 1920x1080 is 1.78 and goes to group 1, 1280x800 is 1.6
    // and goes to group 2. 1366x768 is slightly off 16:9 and still counts as group 1, so the match
    // has a tolerance. Group 3 takes the rest, a height of 0 included.
    const TCase cases[] = {{1024, 768, 0}, {1600, 1200, 0}, {1920, 1080, 1}, {1366, 768, 1}, {1280, 800, 2},
                           {1680, 1050, 2}, {1280, 1024, 3}, {1000, 700, 3},  {800, 0, 3}};
    for (const TCase& entry : cases)
        EXPECT_EQ(TDisplayModeGroups::AspectGroup(entry.width, entry.height), entry.group)
            << entry.width << "x" << entry.height;
}

TEST(DisplayModeGroupsTest, ModesOfAtLeastSixHundredLinesAreListedByGroupWithTheCurrentOneFound)
{
    TUITestDevice device;
    // 800x600 sits exactly on the limit and is kept. 800x500 has the 1.6 shape of group 2 but too
    // few lines, so that group lists 1280x800 alone.
    device.SetModes({{800, 600}, {800, 500}, {1024, 768}, {1280, 720}, {1920, 1080}, {1280, 800}, {1280, 1024}});
    device.width = 1920;
    device.height = 1080;
    TDisplayModeGroups groups;
    int group = -1, index = -1;
    groups.Fill(device, &group, &index);
    EXPECT_EQ(GroupLabels(groups, 0), (std::vector<std::string>{"800x600", "1024x768"}));
    EXPECT_EQ(GroupLabels(groups, 1), (std::vector<std::string>{"1280x720", "1920x1080"}));
    EXPECT_EQ(GroupLabels(groups, 2), (std::vector<std::string>{"1280x800"}));
    EXPECT_EQ(GroupLabels(groups, 3), (std::vector<std::string>{"1280x1024"}));
    EXPECT_EQ(group, 1);
    // The index counts within the group, not over the device's list: 1920x1080 is the fifth mode
    // given but the second of group 1.
    EXPECT_EQ(index, 1);
    EXPECT_FLOAT_EQ(groups.GetMode(1, 1)->width, 1920.0f);
    // Group 2 holds one mode, so index 1 is past its end and gives null.
    EXPECT_EQ(groups.GetMode(2, 1), nullptr);
}

TEST(DisplayModeGroupsTest, AWindowThatMatchesNoModeIsListedAndChosen)
{
    TUITestDevice device;
    device.SetModes({{1024, 768}, {1280, 1024}});
    device.width = 1000;
    device.height = 700;
    TDisplayModeGroups groups;
    int group = -1, index = -1;
    groups.Fill(device, &group, &index);
    // 1000x700 is 1.43, which fits no named shape, so the window's own size is added to group 3
    // behind the mode already there, and that new entry is the one chosen.
    EXPECT_EQ(GroupLabels(groups, 3), (std::vector<std::string>{"1280x1024", "1000x700"}));
    EXPECT_EQ(group, 3);
    EXPECT_EQ(index, 1);
}

TEST(DisplayModeGroupsTest, InFullScreenASizeThatMatchesNoModeChoosesTheFirstOfTheFirstGroup)
{
    TUITestDevice device;
    device.SetModes({{1024, 768}, {1280, 1024}});
    device.width = 1000;
    device.height = 700;
    // The sizes are those of the window test above; only this state differs. In full screen the
    // odd size is not added to group 3, and the choice falls back to group 0, index 0.
    device.SetDeviceState(TDeviceManager::StateFullScreen);
    TDisplayModeGroups groups;
    int group = -1, index = -1;
    groups.Fill(device, &group, &index);
    EXPECT_EQ(GroupLabels(groups, 3), (std::vector<std::string>{"1280x1024"}));
    EXPECT_EQ(group, 0);
    EXPECT_EQ(index, 0);
}

// The resolution slider shows 32 labels: a group keeps its first 32 modes.
TEST(DisplayModeGroupsTest, AGroupKeepsItsFirstThirtyTwoModes)
{
    TUITestDevice device;
    // Each step adds 4 to the width and 3 to the height, so all forty modes stay at 4:3 and
    // compete for group 0.
    for (int i = 0; i < 40; ++i)
        device.modes.push_back(TDisplayMode{static_cast<float>(800 + 4 * i), static_cast<float>(600 + 3 * i), 0, 1});
    // The size of the fortieth mode, 956x717. The last one kept is the thirty-second, 800 + 4 * 31
    // by 600 + 3 * 31, which is 924x693.
    device.width = 800 + 4 * 39;
    device.height = 600 + 3 * 39;
    TDisplayModeGroups groups;
    int group = -1, index = -1;
    groups.Fill(device, &group, &index);
    ASSERT_EQ(groups.GetCount(0), TDisplayModeGroups::MaxModes);
    EXPECT_STREQ(groups.GetLabel(0, 31), "924x693");
    // The current size is beyond them, and the full group offers its first.
    EXPECT_EQ(group, 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(groups.GetCount(0), 32);
}
