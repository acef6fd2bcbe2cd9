/*
 * Checks both sides of BuildDamageActors: the scene it accepted in the fixture's SetUp, and
 * sources it must refuse with a message that names the actor and the line.
 */
#include "DamageFixture.h"

TEST_F(DamageTest, ContentHangsEachActorOnItsNode)
{
    ASSERT_EQ(damage->GetActorCount(), 2);
    EXPECT_EQ(damage->GetActor(0), &actors[0]);
    // Both actors are found under number 0, so the number is not the actor's index in the content.
    EXPECT_EQ(nodes[Hinge].FindObject(TName("TDamageActor", 0)), &actors[0]);
    EXPECT_EQ(nodes[Loose].FindObject(TName("TDamageActor", 0)), &actors[1]);
    EXPECT_EQ(actors[0].stageCount, 3);
    EXPECT_EQ(actors[0].aNode1[2], &nodes[Second2]);
    EXPECT_EQ(actors[0].thresholdCount, 3);
    EXPECT_EQ(actors[0].impactCount, 1);
    EXPECT_EQ(actors[0].maxHealth, 100.0f);
    EXPECT_EQ(actors[0].health, 100.0f);
    EXPECT_EQ(actors[0].stage, -1);
    EXPECT_EQ(actors[0].pending, -1);
    // The source named a prop, yet the pointer stays null after the build: the actor takes its
    // prop when its node is enabled.
    EXPECT_EQ(actors[0].pProp, nullptr);
}

TEST_F(DamageTest, ContentRefusesWhatAnActorCannotHold)
{
    TDamageActorSource base;
    base.prop = &props[0];
    base.line = 7;
    struct Case
    {
        const char* what;
        TDamageActorSource source;
        const char* text;
    };
    std::vector<Case> cases;
    // Each case starts again from base, so it breaks one rule only and the message can be matched
    // exactly.
    TDamageActorSource source = base;
    source.stageNodes.assign(5, &nodes[Stage0]);
    cases.push_back({"stages", source, "damage actor 0: 5 stage nodes (at most 4)"});
    source = base;
    // Null entries count too: the message reports 5.
    source.secondNodes.assign(5, nullptr);
    cases.push_back({"second nodes", source, "damage actor 0: 5 second nodes (at most 4)"});
    source = base;
    source.thresholds.assign(6, 0.5f);
    cases.push_back({"thresholds", source, "damage actor 0: 6 thresholds (at most 4)"});
    source = base;
    source.impactNodes.assign(5, &nodes[Impact]);
    cases.push_back({"impact nodes", source, "damage actor 0: 5 impact nodes (at most 4)"});
    source = base;
    // The prop hangs on the crate, and Loose is a root node, so the way up from it never meets the
    // prop.
    source.node = &nodes[Loose];
    cases.push_back({"prop elsewhere", source, "damage actor 0: its prop is not on its node or above it"});
    for (const Case& c : cases)
    {
        TDamageContent refused;
        TContentError error;
        EXPECT_FALSE(BuildDamageActors("level.txt", {c.source}, refused, error)) << c.what;
        EXPECT_EQ(error.Format(), std::string("level.txt(7): error: ") + c.text) << c.what;
        EXPECT_TRUE(refused.actors.empty());
    }
    // The crate holds its prop; six actors more leave it no room for a
    // seventh.
    TDamageContent crowded;
    TContentError error;
    // base names no node, so the actors go to their prop's node. Actors 0 to 5 fit beside the
    // prop, and actor 6 would be the eighth object.
    EXPECT_FALSE(BuildDamageActors("level.txt", std::vector<TDamageActorSource>(7, base), crowded, error));
    EXPECT_EQ(error.text, "damage actor 6: its node holds no room for another object");
    // The refusal leaves none of the six earlier actors behind: the prop is again the only object.
    EXPECT_EQ(nodes[Crate].GetObjectCount(), 1);
    EXPECT_EQ(damage->GetActorCount(), 2);
}
