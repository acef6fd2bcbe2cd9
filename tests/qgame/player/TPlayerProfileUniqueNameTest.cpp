// Making a profile name no profile has: the name first given, followed by
// 01, 02 ... while taken (case ignored), cut so the whole fits the length.
#include "PlayerFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using PlayerUniqueNameTest = PlayerTest;

TEST_F(PlayerUniqueNameTest, ATakenNameGetsTheFirstFreeNumber)
{
    struct TCase
    {
        std::vector<std::u16string> existing;
        std::u16string given;
        int maxUnits;
        std::u16string made;
    };
    const std::u16string forty(40, u'q');
    // The length limit covers the number too. Forty units cut to 31 give a taken name, so the stem
    // shrinks to 29 and "01" brings it back to 31. With Ann and Ann02 taken the result is Ann01,
    // as the lowest free number wins, not the one after the highest.
    const TCase cases[] = {
        {{}, u"Ann", 127, u"Ann"},
        {{u"Ann"}, u"Ann", 127, u"Ann01"},
        {{u"ann"}, u"Ann", 127, u"Ann01"},
        {{u"Ann", u"ANN01"}, u"Ann", 127, u"Ann02"},
        {{u"Ann", u"Ann02"}, u"Ann", 127, u"Ann01"},
        {{u"Bob"}, u"Ann", 127, u"Ann"},
        {{forty.substr(0, 31)}, forty, 31, forty.substr(0, 29) + u"01"},
        {{}, forty, 31, forty.substr(0, 31)},
    };
    for (const TCase& entry : cases)
    {
        manager->profiles.Clear();
        int64_t uid = 1;
        std::vector<TTestProfileHandle> handles;
        for (const std::u16string& name : entry.existing)
            handles.push_back(AddTestProfile(uid++, name.c_str()));
        // MakeUniqueName changes the buffer in place. The copy brings no terminator, so the zero
        // fill has to supply it.
        char16_t name[TPlayerProfileManager::NameBufferUnits] = {};
        std::copy(entry.given.begin(), entry.given.end(), name);
        manager->MakeUniqueName(name, entry.maxUnits);
        EXPECT_EQ(std::u16string(name), entry.made) << entry.existing.size();
        for (int i = 0; i < manager->GetProfileCount(); ++i)
            delete manager->GetProfile(i);
        // The objects were deleted just above, so the list must drop its pointers before the next
        // row.
        manager->profiles.Clear();
    }
}

// Past 99 the number takes three digits and the name gives way for it.
TEST_F(PlayerUniqueNameTest, ANumberOfThreeDigitsStillFits)
{
    const std::u16string stem(31, u'r');
    std::vector<std::u16string> taken = {stem};
    for (int n = 1; n <= 99; ++n)
    {
        // Two digits and the terminator need three of the four bytes.
        char digits[4];
        std::snprintf(digits, sizeof(digits), "%02d", n);
        taken.push_back(stem.substr(0, 29) + std::u16string(digits, digits + 2));
    }
    int64_t uid = 1;
    for (const std::u16string& name : taken)
        AddTestProfile(uid++, name.c_str());
    char16_t name[TPlayerProfileManager::NameBufferUnits] = {};
    std::copy(stem.begin(), stem.end(), name);
    manager->MakeUniqueName(name, 31);
    // The plain stem and 01 to 99 are taken, so 100 is next: 28 units and three digits make 31
    // again.
    EXPECT_EQ(std::u16string(name), stem.substr(0, 28) + u"100");
}

} // namespace
