/*
 * Saves the input manager's arrays and action index as a cluster image, loads the image in place
 * and checks what the manager then holds. Save() gives a TContent to the manager, writes the image
 * and clears the arrays again; Load() copies the bytes to a 16-byte boundary in memory that lives
 * as long as the test. Some tests change bytes of the image between the two, to show which words a
 * load replaces or refuses. Others check that binds follow the name of their action from one image
 * to the next.
 */
#include "engine/input/TInputManager.h"

#include "ClusterImage.h"
#include "FatalMatcher.h"
#include "InputFixture.h"
#include "core/stream/TMemoryStream.h"
#include "core/system/TNameManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// What one cluster image of the input manager holds.
struct TContent
{
    // Records point at one another inside these vectors, so a vector must have its final size
    // before a pointer into it is taken.
    std::vector<TInputActionGroup> groups;
    std::vector<TInputAction> actions;
    std::vector<TInputCursor> cursors;
    std::vector<TInputObject> objects;
};

TContent Actions(std::vector<const char*> names)
{
    TContent content;
    for (const char* name : names)
        content.actions.push_back(MakeAction(name));
    return content;
}

class TInputClusterTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        manager->BeginManager();
    }

    // Saves the content through the manager's own arrays and index block.
    std::vector<uint8_t> Save(TContent& content)
    {
        manager->SetArray(TInputActionGroup::TypeId, content.groups.data(), Count(content.groups));
        manager->SetArray(TInputAction::TypeId, content.actions.data(), Count(content.actions));
        manager->SetArray(TInputCursor::TypeId, content.cursors.data(), Count(content.cursors));
        manager->SetArray(TInputObject::TypeId, content.objects.data(), Count(content.objects));
        const std::vector<uint8_t> index = IndexOf(content.actions);
        // The index goes in after the actions because SetBlock() checks its pairs against the
        // actions then in place.
        EXPECT_EQ(manager->SetBlock(0, index.data(), static_cast<int32_t>(index.size())), 0);
        const std::vector<uint8_t> image = SaveClusterImage({manager});
        // The content belongs to the calling test, so the manager must not go on pointing at it.
        // The loop reaches groups and cursors as well only while their type ids lie between those
        // of actions and objects.
        for (uint32_t type = TInputAction::TypeId; type <= TInputObject::TypeId; ++type)
            manager->SetArray(type, nullptr, 0);
        return image;
    }

    // Loads an image in place; it stays alive for the whole test.
    int Load(const std::vector<uint8_t>& image)
    {
        // The 16 spare bytes leave room to round the start up to a multiple of 16, which skips at
        // most 15: a block at 0x1009 gives 0x1018, masked to 0x1010.
        auto& block = placed.emplace_back(image.size() + 16);
        uint8_t* aligned =
            reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(block.data()) + 15) & ~uintptr_t(15));
        memcpy(aligned, image.data(), image.size());
        return g_Cluster->Load(aligned, image.size(), 0);
    }

    // Byte offset of the first element of the array of a type in an image.
    static size_t ArrayOffset(const std::vector<uint8_t>& image, uint32_t typeId)
    {
        // Byte 12 holds the number of arrays, and from byte 20 on there is an 8-byte pair of count
        // and type for each. The arrays follow in the same order, each starting on a multiple of
        // 16. With 4 arrays the table ends at 20 + 32 = 52, so the first array starts at 64.
        int32_t arrays;
        memcpy(&arrays, image.data() + 12, 4);
        size_t position = 20 + 8 * arrays;
        for (int i = 0; i < arrays; ++i)
        {
            int32_t count, type;
            memcpy(&count, image.data() + 20 + 8 * i, 4);
            memcpy(&type, image.data() + 24 + 8 * i, 4);
            position = (position + 15) / 16 * 16;
            if (static_cast<uint32_t>(type) == typeId)
                return position;
            position += count * g_Cluster->GetType(type).description->GetObjectSize();
        }
        // Marks the test as failed but does not end it: the caller goes on with offset 0, the
        // start of the image.
        ADD_FAILURE() << "no array of type " << typeId;
        return 0;
    }

    template <class T>
    static int32_t Count(const std::vector<T>& items)
    {
        return static_cast<int32_t>(items.size());
    }

    std::string ActionName(int index) { return manager->GetAction(index)->name.asChar(); }

    // Holds the memory that loaded records lie in, so an earlier image must stay here when a later
    // one is loaded.
    std::deque<std::vector<uint8_t>> placed;
};

using TInputClusterDeath = TInputClusterTest;

TEST_F(TInputClusterTest, ARoundTripRelocatesEveryRecordAndFindsActionsByName)
{
    TContent content = Actions({"Walk", "Jump", "Fire"});
    content.groups.resize(1);
    content.groups[0] = TInputActionGroup{TName("Moves"), 2, {&content.actions[0], &content.actions[1]}};
    content.actions[1].pGroup = &content.groups[0];
    content.cursors.resize(2);
    content.cursors[1].key = TName("Pointer");
    content.cursors[1].pMoveUp = &content.actions[0];
    content.cursors[1].pMoveRight = &content.actions[2];
    content.cursors[1].pAction[4] = &content.actions[1];
    content.objects.resize(1);
    content.objects[0].wantsFocus = 1;
    content.objects[0].blocks = 0;
    // The object is saved while it stands on level 3, to show further down that the level does not
    // come back with the image.
    manager->RegisterInputFocus(&content.objects[0], 3);
    std::vector<uint8_t> image = Save(content);
    // Taken off again before the load, or the test's own object would stay on level 3 and the
    // final count there would be 2.
    manager->RegisterInputFocus(&content.objects[0], TInputFocus::NoLevel);
    // A saved virtual-table word is meaningless in another process.
    memset(image.data() + ArrayOffset(image, TInputObject::TypeId), 0, sizeof(void*));

    ASSERT_EQ(Load(image), 0);
    ASSERT_EQ(manager->GetActionCount(), 3);
    TInputAction* walk = manager->FindAction(TName("Walk"));
    TInputAction* jump = manager->FindAction(TName("Jump"));
    ASSERT_EQ(walk, manager->GetAction(0));
    ASSERT_EQ(jump, manager->GetAction(1));
    // The action found lies in the loaded image, not in the vector it was saved from; the links
    // checked below must lead to the new addresses too.
    EXPECT_NE(walk, &content.actions[0]);
    EXPECT_EQ(manager->FindActionIndex(TName("Fire")), 2);
    EXPECT_EQ(manager->FindActionIndex(TName("Swim")), -1);
    EXPECT_EQ(manager->FindAction(TName("Swim")), nullptr);

    TInputActionGroup* group = manager->GetActionGroup(0);
    EXPECT_EQ(jump->pGroup, group);
    EXPECT_EQ(walk->pGroup, nullptr);
    EXPECT_EQ(group->aSortedAction[0], walk);
    EXPECT_EQ(group->aSortedAction[1], jump);
    EXPECT_EQ(group->aSortedAction[2], nullptr);

    TInputCursor* cursor = manager->FindCursor(TName("Pointer"));
    ASSERT_EQ(cursor, manager->GetCursorAt(1));
    EXPECT_EQ(cursor->pMoveUp, walk);
    EXPECT_EQ(cursor->pMoveRight, manager->GetAction(2));
    EXPECT_EQ(cursor->pAction[4], jump);
    EXPECT_EQ(cursor->pMoveDown, nullptr);
    EXPECT_EQ(manager->FindCursor(TName("None")), nullptr);

    TInputFocus* object = manager->GetInputObject(0);
    // A virtual call on the loaded object works because the load supplies the table pointer that
    // was zeroed above. The answers come from the saved fields: wantsFocus 1 and blocks 0.
    EXPECT_EQ(object->OnUpdate(), 1);
    EXPECT_EQ(object->IsExclusive(), 0);
    EXPECT_EQ(object->IsPersistent(), 0);
    // A loaded object stands on no level until it is registered.
    EXPECT_EQ(object->GetLevel(), TInputFocus::NoLevel);
    manager->RegisterInputFocus(object, 3);
    EXPECT_EQ(manager->GetFocusCount(3), 1);
}

TEST_F(TInputClusterTest, BindsSurviveALoadByActionName)
{
    // Jump moves from index 0 to 3 and Fire from 1 to 2, so binds kept by index would land on the
    // wrong actions.
    TContent first = Actions({"Jump", "Fire", "Walk"});
    TContent second = Actions({"Walk", "Crouch", "Fire", "Jump"});
    // Both images are made before the first load, because Save() ends by clearing the manager's
    // arrays.
    const std::vector<uint8_t> firstImage = Save(first);
    const std::vector<uint8_t> secondImage = Save(second);
    ASSERT_EQ(Load(firstImage), 0);
    TInputAction::Bind(manager->FindAction(TName("Jump")), Q(), nullptr);
    TInputAction::Bind(manager->FindAction(TName("Fire")), Space(), Axis());

    // Notes the binds by action name while the old actions are still there; the next load gives
    // them to the actions of the same name.
    manager->OnRepositoryLoad("level.data");
    ASSERT_EQ(Load(secondImage), 0);
    TInputAction* jump = manager->FindAction(TName("Jump"));
    TInputAction* fire = manager->FindAction(TName("Fire"));
    TInputAction* crouch = manager->FindAction(TName("Crouch"));
    EXPECT_EQ(jump->pPrimary, Q());
    EXPECT_EQ(jump->pSecondary, nullptr);
    EXPECT_EQ(fire->pPrimary, Space());
    EXPECT_EQ(fire->pSecondary, Axis());
    EXPECT_EQ(crouch->pPrimary, nullptr);
    // The variable holds the name of the primary input: Fire has Axis as its secondary, yet shows
    // Space. An unbound action gives an empty text.
    EXPECT_EQ(Environment("action:Jump"), "Q");
    EXPECT_EQ(Environment("action:Fire"), "Space");
    EXPECT_EQ(Environment("action:Crouch"), "");
    EXPECT_EQ(Environment("action:Walk"), "");
}

TEST_F(TInputClusterTest, ALoadWithoutSavedBindsLeavesEveryActionUnbound)
{
    TContent content = Actions({"Jump"});
    const std::vector<uint8_t> image = Save(content);
    ASSERT_EQ(Load(image), 0);
    TInputAction::Bind(manager->GetAction(0), Q(), nullptr);
    // No OnRepositoryLoad() came before this load, so nothing was noted, and the bind to Q is gone
    // along with its environment text.
    ASSERT_EQ(Load(image), 0);
    EXPECT_EQ(manager->GetAction(0)->pPrimary, nullptr);
    EXPECT_EQ(Environment("action:Jump"), "");
}

// The inputs of an action are the running program's: whatever words an
// image holds there, a loaded action starts unbound.
TEST_F(TInputClusterTest, AnActionsBoundInputsNeverComeFromTheImage)
{
    TContent content = Actions({"Jump", "Duck"});
    std::vector<uint8_t> image = Save(content);
    const size_t actions = ArrayOffset(image, TInputAction::TypeId);
    for (int i = 0; i < 2; ++i)
    {
        for (size_t field : {offsetof(TInputAction, pPrimary), offsetof(TInputAction, pSecondary)})
        {
            const uint64_t garbage = 0x4141414141414141u;
            memcpy(image.data() + actions + i * sizeof(TInputAction) + field, &garbage, sizeof(garbage));
        }
    }
    ASSERT_EQ(Load(image), 0);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(manager->GetAction(i)->pPrimary, nullptr);
        EXPECT_EQ(manager->GetAction(i)->pSecondary, nullptr);
        EXPECT_FALSE(manager->GetAction(i)->IsDown());
    }
}

TEST_F(TInputClusterTest, AnImageWithoutActionsLeavesNoActionsBehind)
{
    TContent with = Actions({"Jump", "Fire"});
    TContent without;
    without.cursors.resize(1);
    const std::vector<uint8_t> withImage = Save(with);
    const std::vector<uint8_t> withoutImage = Save(without);
    ASSERT_EQ(Load(withImage), 0);
    ASSERT_EQ(manager->GetActionCount(), 2);
    ASSERT_EQ(Load(withoutImage), 0);
    EXPECT_EQ(manager->GetActionCount(), 0);
    EXPECT_EQ(manager->FindAction(TName("Jump")), nullptr);
    // 8 bytes are the header of an index without pairs. The old index has to go with the old
    // actions, or it would still name Jump.
    EXPECT_EQ(manager->GetDataSize(), 8);
    EXPECT_EQ(manager->GetCursorCount(), 1);
}

TEST_F(TInputClusterTest, TheIndexBlockTravelsAsItsPairsAndIsCheckedWhenItArrives)
{
    TContent content = Actions({"Jump", "Fire", "Walk"});
    const std::vector<uint8_t> image = Save(content);
    ASSERT_EQ(Load(image), 0);
    const void* data = nullptr;
    int32_t size = 0;
    ASSERT_EQ(manager->GetBlock(0, &data, &size), 0);
    const std::vector<uint8_t> good = IndexOf(content.actions);
    ASSERT_EQ(size, static_cast<int32_t>(good.size()));
    EXPECT_EQ(memcmp(data, good.data(), good.size()), 0);

    const TName jump("Jump"), fire("Fire"), walk("Walk");
    std::vector<uint8_t> tooMany = IndexOf(content.actions);
    const int32_t hundredTwentyNine = 129;
    memcpy(tooMany.data() + 4, &hundredTwentyNine, 4);
    std::vector<std::pair<TName, int32_t>> swapped = {{jump, 0}, {fire, 1}, {walk, 2}};
    // The sort first finds the valid order, which is that of TName's own comparison; swapping the
    // first two pairs then breaks it at entry 1.
    std::sort(swapped.begin(), swapped.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::swap(swapped[0], swapped[1]);
    const std::vector<uint8_t> unsorted = IndexBlock(swapped, false);
    struct TBadCase
    {
        std::vector<uint8_t> block;
        std::string reason;
    };
    // A block is an 8-byte header and 8 bytes a pair, 32 bytes for three actions, so one pair less
    // leaves 24. Valid action numbers are 0 to 2: 3 and -1 fail on range, while 1 is in range but
    // belongs to Fire.
    const TBadCase cases[] = {
        {std::vector<uint8_t>(4), "4 bytes hold no header"},
        {tooMany, "129 entries"},
        {std::vector<uint8_t>(good.begin(), good.end() - 8), "24 bytes for 3 entries"},
        {unsorted, "entry 1 is out of order"},
        {IndexBlock({{jump, 3}}), "entry 0 names action 3 of 3"},
        {IndexBlock({{jump, -1}}), "entry 0 names action -1 of 3"},
        {IndexBlock({{jump, 1}}), "entry 0 names action 1, which has another name"},
    };
    for (const TBadCase& c : cases)
    {
        // The good index goes back in before each bad one, so the failed lookup afterwards shows
        // that a refused block also removes the index it was to replace.
        ASSERT_EQ(manager->SetBlock(0, good.data(), static_cast<int32_t>(good.size())), 0);
        EXPECT_EQ(manager->SetBlock(0, c.block.data(), static_cast<int32_t>(c.block.size())), 1) << c.reason;
        EXPECT_TRUE(LogHas("\"TInputManager::SetBlock(): error: action index refused: " + c.reason + "\""))
            << c.reason << "\n"
            << LogText();
        EXPECT_EQ(manager->FindAction(jump), nullptr) << c.reason;
    }
}

TEST_F(TInputClusterTest, AnImageWithABadIndexLoadsWithoutFindableActions)
{
    TContent content = Actions({"Jump", "Fire"});
    std::vector<uint8_t> image = Save(content);
    // The index block is the image's one memory record: key, size, bytes.
    const std::vector<uint8_t> index = IndexOf(content.actions);
    auto at = std::search(image.begin(), image.end(), index.begin(), index.end());
    ASSERT_NE(at, image.end());
    const int32_t wrong = 5;
    // Byte 12 is the action number of the first pair, after the 8-byte header and the 4-byte name.
    // 5 is out of range for two actions, so the index is refused, but the load still returns 0.
    memcpy(&*at + 12, &wrong, 4);
    ASSERT_EQ(Load(image), 0);
    EXPECT_EQ(manager->GetActionCount(), 2);
    EXPECT_EQ(manager->FindAction(TName("Jump")), nullptr);
    EXPECT_TRUE(LogHas("TCluster::Load(): error: memory manager 22 refused block 0")) << LogText();
}

TEST_F(TInputClusterTest, CreateActionKeepsTheNameAndFindsTheAction)
{
    TContent content = Actions({"Jump", "$unknown"});
    ASSERT_EQ(Load(Save(content)), 0);
    EXPECT_EQ(manager->CreateAction(TName("Jump")), manager->GetAction(0));
    EXPECT_GE(g_NameManager->KeptStore().Find(static_cast<int32_t>(TName("Jump").Value())), 0);
    // A name without a text stands for "$unknown".
    EXPECT_EQ(manager->CreateAction(TName(0x12345678u)), manager->GetAction(1));
}

TEST_F(TInputClusterDeath, CreatingAnActionTheClusterLacksIsFatal)
{
    TContent content = Actions({"Jump"});
    ASSERT_EQ(Load(Save(content)), 0);
    EXPECT_FATAL(manager->CreateAction(TName("Swim")), "TInputManager::CreateAction",
                 "'Swim': undeclared action (actions can only be made in creation mode)");
    EXPECT_FATAL(manager->CreateAction(TName(0x12345678u)), "TInputManager::CreateAction",
                 "'$unknown': undeclared action (actions can only be made in creation mode)");
}

TEST_F(TInputClusterDeath, AnActionNameLongerThan31CharactersCannotBeNoted)
{
    // The second name has 32 characters, which with the closing zero need 33 places in an array of
    // 32. The load accepts it; noting the binds is the step that fails, even though no action here
    // is bound.
    TContent content = Actions({"Jump", "AnActionNameOfThirtyTwoCharacter"});
    ASSERT_EQ(Load(Save(content)), 0);
    EXPECT_FATAL(manager->OnRepositoryLoad("level.data"), "SArray<char,32,0>::SetCount", "count too big");
}

} // namespace
