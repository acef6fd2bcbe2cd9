// The built program, headless with the shipped start-up script and data:
// the damage manager starts with the others; a level repository of the
// test's own (the engine's content, a root node with its prop and a damage
// actor on it) is loaded, and a game state saved, loaded and saved again
// (its pass 3 written and read back by the damage manager) gives the same
// state, which holds the prop's health.
#include "LevelProgramFixture.h"
#include "engine/render/props/TProp.h"
#include "engine/render/props/TPropManager.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/damage/TDamageActor.h"
#include "qgame/damage/TDamageManager.h"
#include "tools/content/DamageContent.h"

#include <algorithm>

namespace {

namespace fs = std::filesystem;

class DamageProgramTest : public LevelProgramTest
{
protected:
    // The prop's kept health fraction, which the state carries.
    static constexpr float KeptHealth = 0.625f;

    // The level: the engine's content, then a root node holding a prop (its
    // health kept at KeptHealth) and a damage actor.
    void WriteDamageLevel()
    {
        BeginLevel();
        Install<TPropManager>(g_PropManager);
        Install<TDamageManager>(g_DamageManager);
        BuildEngine();
        ASSERT_FALSE(HasFatalFailure());
        TContentError error;
        props[0].pNode = &nodes[0];
        nodes[0].AddObject(&props[0]);
        props[0].FindOrAddValue(TDamageManager::HealthName) = KeptHealth;
        g_PropManager->SetArray(TProp::TypeId, props, 1);
        TDamageActorSource source;
        source.prop = &props[0];
        source.maxHealth = 80.0f;
        source.response[TDamageActor::DirectFactorA] = 1.0f;
        ASSERT_TRUE(BuildDamageActors("level.txt", {source}, damage, error)) << error.Format();
        g_NodeManager->SetArray(TNode::TypeId, nodes, 1);
        WriteLevel({g_NodeManager, g_PropManager, g_DamageManager});
    }

    TNode nodes[1];
    TProp props[1];
    TDamageContent damage;
};

TEST_F(DamageProgramTest, AStateSavedLoadedAndSavedAgainStaysTheSame)
{
    WriteDamageLevel();
    ASSERT_FALSE(HasFatalFailure());
    // The level goes in once the engine's repository is loaded, the
    // managers begun.
    EditScript("resource.load \"level.data\"\nstate.save \"a\"\nstate.load \"a\"\nstate.save \"b\"\nquit\n");
    const TProgramRun program = Run();

    ASSERT_EQ(program.exitCode, 0) << program.errors;
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{});
    bool listed = false;
    for (const std::string& line : LogLines())
        if (line.find("managers initialized:") != std::string::npos)
            listed = line.find(" Damage ") != std::string::npos;
    EXPECT_TRUE(listed);
    const std::vector<uint8_t> first = Inflated(run.Path() / "save/a.save");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(Inflated(run.Path() / "save/b.save"), first);
    // The damage pass wrote the prop's health.
    uint8_t health[4];
    std::memcpy(health, &KeptHealth, 4);
    EXPECT_NE(std::search(first.begin(), first.end(), health, health + 4), first.end());
}

} // namespace
