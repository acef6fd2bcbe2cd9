/*
 * Checks which focus objects the input manager updates, activates and gives input to in a frame.
 * Probe objects write these calls into one shared journal; Frame() clears it, runs UpdateManager()
 * and returns what was written, so a test can compare the whole sequence. The listeners tick
 * first, then the objects are visited from the lowest level up, and an exclusive object that takes
 * input blocks those of its group visited later. Other tests check how objects change level, are
 * refused, or are removed on an unload.
 */
#include "engine/input/TInputManager.h"

#include "InputFixture.h"
#include "engine/input/TInputFocus.h"
#include "engine/input/TInputMethods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A focus object that writes its calls into a shared journal.
class TProbeFocus : public TInputFocus
{
public:
    TProbeFocus(std::string tag, std::vector<std::string>& journal, int group = 0) : tag(std::move(tag)), journal(journal)
    {
        SetGroup(group);
    }

    int OnUpdate() override
    {
        journal.push_back(tag + ".update");
        return wants;
    }
    int IsExclusive() override { return exclusive; }
    int IsPersistent() override { return persistent; }
    int OnActivate() override
    {
        journal.push_back(tag + ".activate");
        return activateAnswer;
    }
    void OnDeactivate() override { journal.push_back(tag + ".deactivate"); }
    void OnInput(float dt) override
    {
        journal.push_back(tag + ".input");
        lastDt = dt;
    }

    std::string tag;
    std::vector<std::string>& journal;
    // These answers are read on each call, so a test can change one between two frames. By default
    // a probe wants input, blocks its group, survives an unload and accepts activation.
    int wants = 1;
    int exclusive = 1;
    int persistent = 1;
    // With 0 the object takes input in the same frame that activates it; with 1 it becomes active
    // but its input waits for the next frame.
    int activateAnswer = 0;
    float lastDt = 0.0f;
};

class TInputFocusTest : public InputTest
{
protected:
    // One frame's journal.
    std::vector<std::string> Frame(float dt = 0.05f)
    {
        // Calls noted in an earlier frame are dropped, so the result holds this frame alone.
        journal.clear();
        manager->UpdateManager(dt);
        return journal;
    }

    std::vector<TInputFocus*> Level(int level)
    {
        std::vector<TInputFocus*> objects;
        for (int i = 0; i < manager->GetFocusCount(level); ++i)
            objects.push_back(manager->GetFocus(level, i));
        return objects;
    }

    std::vector<std::string> journal;
};

using Objects = std::vector<TInputFocus*>;
using Calls = std::vector<std::string>;

TEST_F(TInputFocusTest, ObjectsMoveBetweenLevelsAndTheOthersKeepTheirOrder)
{
    TProbeFocus a("a", journal), b("b", journal), c("c", journal);
    EXPECT_EQ(a.GetLevel(), TInputFocus::NoLevel);
    manager->RegisterInputFocus(&a, 4);
    manager->RegisterInputFocus(&b, 4);
    manager->RegisterInputFocus(&c, 4);
    // Registering an object on the level it already has leaves it in its place, in front of b and
    // c.
    manager->RegisterInputFocus(&a, 4);
    EXPECT_EQ(Level(4), (Objects{&a, &b, &c}));

    manager->RegisterInputFocus(&a, 2);
    EXPECT_EQ(Level(4), (Objects{&b, &c}));
    EXPECT_EQ(Level(2), (Objects{&a}));
    EXPECT_EQ(a.GetLevel(), 2);

    manager->RegisterInputFocus(&b, TInputFocus::NoLevel);
    EXPECT_EQ(Level(4), (Objects{&c}));
    EXPECT_EQ(b.GetLevel(), TInputFocus::NoLevel);
}

TEST_F(TInputFocusTest, AFullLevelAndAnInvalidLevelRefuseTheObject)
{
    std::vector<std::unique_ptr<TProbeFocus>> objects;
    // Runs up to MaxFocusObjects inclusive, which makes 33 objects: 32 fill level 3, and the last
    // one, put on level 1, is the one refused.
    for (int i = 0; i <= TInputManager::MaxFocusObjects; ++i)
        objects.push_back(std::make_unique<TProbeFocus>("o", journal));
    manager->RegisterInputFocus(objects.back().get(), 1);
    for (int i = 0; i < TInputManager::MaxFocusObjects; ++i)
        manager->RegisterInputFocus(objects[i].get(), 3);
    EXPECT_EQ(manager->GetFocusCount(3), TInputManager::MaxFocusObjects);

    // The refused object stays where it was.
    manager->RegisterInputFocus(objects.back().get(), 3);
    EXPECT_EQ(manager->GetFocusCount(3), TInputManager::MaxFocusObjects);
    EXPECT_EQ(objects.back()->GetLevel(), 1);
    EXPECT_TRUE(LogHas("TInputManager::RegisterInputFocus(): error: focus level 3 holds 32 objects already"));

    manager->RegisterInputFocus(objects.back().get(), 9);
    EXPECT_EQ(objects.back()->GetLevel(), 1);
    EXPECT_TRUE(LogHas("TInputManager::RegisterInputFocus(): error: invalid focus level 9"));
}

TEST_F(TInputFocusTest, AnExclusiveObjectBlocksItsGroupOnLaterLevelsOnly)
{
    TProbeFocus first("first", journal, 1);
    TProbeFocus later("later", journal, 1);
    TProbeFocus other("other", journal, 2);
    // The objects on level 3 are registered before the one on level 1, so the order of the walk
    // must come from the levels and not from registration.
    manager->RegisterInputFocus(&later, 3);
    manager->RegisterInputFocus(&other, 3);
    manager->RegisterInputFocus(&first, 1);

    // Alone, the later object is active and takes input.
    first.wants = 0;
    EXPECT_EQ(Frame(), (Calls{"first.update", "later.update", "later.activate", "later.input", "other.update",
                              "other.activate", "other.input"}));
    EXPECT_TRUE(later.IsActive());

    // Once the first object takes input, the later one of its group is
    // deactivated without being asked; the other group goes on.
    first.wants = 1;
    EXPECT_EQ(Frame(0.25f), (Calls{"first.update", "first.activate", "first.input", "later.deactivate",
                                   "other.update", "other.input"}));
    EXPECT_FALSE(later.IsActive());
    EXPECT_FALSE(later.WasUpdated());
    EXPECT_TRUE(first.WasUpdated());
    EXPECT_FLOAT_EQ(first.lastDt, 0.25f);

    // A blocked object that is inactive hears nothing.
    EXPECT_EQ(Frame(), (Calls{"first.update", "first.input", "other.update", "other.input"}));

    // A non-exclusive object does not block.
    first.exclusive = 0;
    EXPECT_EQ(Frame(), (Calls{"first.update", "first.input", "later.update", "later.activate", "later.input",
                              "other.update", "other.input"}));
}

TEST_F(TInputFocusTest, AnObjectThatRefusesActivationIsActiveButGetsInputFromTheNextFrame)
{
    TProbeFocus object("object", journal);
    TProbeFocus after("after", journal);
    manager->RegisterInputFocus(&object, 0);
    manager->RegisterInputFocus(&after, 0);
    object.activateAnswer = 1;
    // Without input it blocks nobody.
    EXPECT_EQ(Frame(), (Calls{"object.update", "object.activate", "after.update", "after.activate", "after.input"}));
    EXPECT_TRUE(object.IsActive());
    // Now that the first object takes input, it blocks the one behind it, although both stand on
    // level 0. Blocking thus depends on the order of the walk and reaches objects on the same
    // level too.
    EXPECT_EQ(Frame(), (Calls{"object.update", "object.input", "after.deactivate"}));

    object.wants = 0;
    // This object is asked, declines and is then deactivated, whereas a blocked one is deactivated
    // unasked. As it takes no input, the one behind it is free again in the same frame.
    EXPECT_EQ(Frame(), (Calls{"object.update", "object.deactivate", "after.update", "after.activate", "after.input"}));
    EXPECT_FALSE(object.IsActive());
}

TEST_F(TInputFocusTest, TheWalkFollowsTheListenersTickAndGoesLevelByLevel)
{
    class TTick : public TInputMethods
    {
    public:
        explicit TTick(std::vector<std::string>& journal) : journal(journal) {}
        void OnFrame() override { journal.push_back("tick"); }
        std::vector<std::string>& journal;
    } tick(journal);
    // The groups differ, so neither object blocks the other and both show up in the journal.
    TProbeFocus game("game", journal, 1), console("console", journal, 2);
    manager->RegisterInputFocus(&game, 6);
    manager->RegisterInputFocus(&console, 2);
    manager->AddListener(&tick);
    EXPECT_EQ(Frame(), (Calls{"tick", "console.update", "console.activate", "console.input", "game.update",
                              "game.activate", "game.input"}));
}

TEST_F(TInputFocusTest, AnUnloadTakesEveryNonPersistentObjectOffItsLevel)
{
    TProbeFocus keep("keep", journal), first("first", journal), second("second", journal), last("last", journal);
    first.persistent = 0;
    second.persistent = 0;
    last.persistent = 0;
    // The two objects to be removed stand next to each other, so the removal must not skip the
    // second when the first leaves and the list closes up.
    for (TProbeFocus* object : {&keep, &first, &second})
        manager->RegisterInputFocus(object, 4);
    manager->RegisterInputFocus(&last, 6);
    manager->OnClusterUnload();
    EXPECT_EQ(Level(4), (Objects{&keep}));
    EXPECT_EQ(manager->GetFocusCount(6), 0);
    EXPECT_EQ(first.GetLevel(), TInputFocus::NoLevel);
    EXPECT_EQ(second.GetLevel(), TInputFocus::NoLevel);
    EXPECT_EQ(keep.GetLevel(), 4);
}

} // namespace
