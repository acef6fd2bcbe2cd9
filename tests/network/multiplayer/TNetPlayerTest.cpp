/*
 * Tests the player record's name, its hash and its test for the local slot, and how a text field
 * is read out of a received message. Names are held in a fixed field, so the cases sit at its
 * limits.
 */
#include "network/MultiPlayerFixture.h"
#include "core/system/NameHash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using TNetPlayerTest = MultiPlayerTest;

TEST_F(TNetPlayerTest, NamesAreCutTo31UnitsAndHashedAsUtf8)
{
    TNetPlayer player;
    EXPECT_EQ(std::u16string(player.name.text), u"Anonymous");
    EXPECT_STREQ(player.GetNameText(), "Anonymous");

    const std::u16string longName(40, u'x');
    player.SetName(longName.c_str());
    EXPECT_EQ(std::u16string(player.name.text), std::u16string(31, u'x'));
    // The count includes the terminator: 31 units and the closing zero. A null name, below, counts
    // 0.
    EXPECT_EQ(player.name.count, 32u);
    EXPECT_EQ(player.nameHash, TName(NameHash(std::string(31, 'x').c_str())));

    // 20 units that take 40 bytes in UTF-8: the hash is the empty text's.
    const std::u16string wide(20, u'\u00e9');
    player.SetName(wide.c_str());
    EXPECT_EQ(std::u16string(player.name.text), wide);
    EXPECT_TRUE(player.nameHash.IsEmpty());

    player.SetName(nullptr);
    EXPECT_EQ(player.name.count, 0u);
    EXPECT_TRUE(player.nameHash.IsEmpty());
}

TEST_F(TNetPlayerTest, AReceivedTextWithoutTerminatorIsReadUpToItsField)
{
    TClientPlayerNew message{};
    // The count claims 1000 units and the field holds no terminator, so neither may decide where
    // reading stops. Get has to stop at the field's size and end the text itself.
    message.name.count = 1000;
    for (char16_t& unit : message.name.text)
        unit = u'y';
    char16_t name[32];
    message.name.Get(name);
    EXPECT_EQ(std::u16string(name), std::u16string(31, u'y'));
    // The field is still full of y, so the empty result comes from the count alone.
    message.name.count = 0;
    message.name.Get(name);
    EXPECT_EQ(std::u16string(name), u"");
}

TEST_F(TNetPlayerTest, IsLocalInAGameForTheLocalSlotOnly)
{
    TNetPlayer& record = listener.records[2];
    record.slot = 2;
    mp->SetLocalPlayerId(2);
    EXPECT_FALSE(record.IsLocal()) << "no client record: not in a game";
    mp->client = manager->AddClient();
    EXPECT_TRUE(record.IsLocal());
    EXPECT_FALSE(listener.records[3].IsLocal());
    mp->SetLocalPlayerId(-1);
    EXPECT_FALSE(record.IsLocal());
}

} // namespace
