/*
 * Checks what the dynamics manager shows to the rest of the engine: the descriptions of its
 * classes, its console variables and command, and the array of its materials. The tables hold the
 * expected values, and each test runs against the manager that the fixture has initialised and
 * installed. Type id 78 links the first and last tests: it finds the manager in the cluster
 * registry and the material array in the manager.
 */
#include "ageia/TNxDynamicsManager.h"

#include "DescriptionExpectations.h"
#include "DynamicsFixture.h"
#include "core/cluster/TClassDescription.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/variables/TVariable.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

TEST_F(DynamicsTest, ClassDescriptions)
{
    const TExpectedDescription cases[] = {
        {TNxDynamicsMaterial::GetDescription(), "TDynamicsMaterial", 78, sizeof(TNxDynamicsMaterial), {}},
        {TNxDynamicsGeometry::GetDescription(),
         "TDynamicsGeometry",
         79,
         sizeof(TNxDynamicsGeometry),
         {{"TNodeObject::pNode", offsetof(TNxDynamicsGeometry, pNode), 18, 1},
          {"pBody", offsetof(TNxDynamicsGeometry, pBody), 80, 1},
          {"pSkeleton", offsetof(TNxDynamicsGeometry, pSkeleton), 53, 1},
          {"pCollisionData", offsetof(TNxDynamicsGeometry, pCollisionData), 64, 1}}},
        {TNxDynamicsBody::GetDescription(),
         "TDynamicsBody",
         80,
         sizeof(TNxDynamicsBody),
         {{"TNodeObject::pNode", offsetof(TNxDynamicsBody, pNode), 18, 1},
          {"pScript", offsetof(TNxDynamicsBody, pScript), 60, 1},
          {"pMethods", offsetof(TNxDynamicsBody, pMethods), 0, 1},
          {"aGeometry", offsetof(TNxDynamicsBody, aGeometry), 79, 42},
          {"pSkeleton", offsetof(TNxDynamicsBody, pSkeleton), 53, 1}}},
    };
    for (const TExpectedDescription& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectDescription(c);
        EXPECT_NE(c.description.GetPrototype(), nullptr);
    }
    // The registry must lead from the material type back to the fixture's own manager, not to one
    // left over from elsewhere.
    EXPECT_EQ(g_Cluster->FindMemoryManager(78), dynamics);
}

TEST_F(DynamicsTest, ConsoleVariables)
{
    struct TCase
    {
        const char* name;
        int32_t type;
        float value;
        int flags;
        const char* help;
    };
    const TCase cases[] = {
        {"physics.hardware", TVariableValue::TypeInt, 0.0f, 4, "AGEIA Physx hardware."},
        {"physics.framerate", TVariableValue::TypeFloat, 60.0f, 4, "AGEIA Physx framerate."},
        {"dynamics.debug", TVariableValue::TypeInt, 0.0f, 0, "show dynamics objects"},
    };
    for (const TCase& c : cases)
    {
        const int index = commands->FindVariable(TName(c.name));
        // A missing variable has a negative index, so the test stops here before using it to fetch
        // the variable.
        ASSERT_GE(index, 0) << c.name;
        const TVariable* variable = commands->GetVariable(index);
        EXPECT_EQ(variable->value.type, c.type) << c.name;
        // The modified bit is masked out, so that a variable set earlier does not fail the
        // comparison of its fixed flags.
        EXPECT_EQ(variable->flags & ~TVariable::FlagModified, c.flags) << c.name;
        EXPECT_STREQ(variable->helpText, c.help) << c.name;
    }
    EXPECT_GE(commands->FindCommand(TName("ageia.debug")), 0);
}

// Callers hold plain pointers to created materials, so growth must leave every address as it was.
TEST_F(DynamicsTest, CreatedElementsNeverMove)
{
    std::vector<TDynamicsMaterial*> created;
    for (int i = 0; i < 8; ++i)
    {
        created.push_back(dynamics->CreateMaterial(TName("Wood")));
        // GetIndex counts from 1 but GetMaterial from 0: the eighth material has index 8 and is
        // found at 7.
        EXPECT_EQ(created.back()->GetIndex(), i + 1);
        // Growing the array moved none of the earlier materials.
        EXPECT_EQ(dynamics->GetMaterial(i), created.back());
        EXPECT_EQ(dynamics->GetMaterial(0), created.front());
    }
    void* base = nullptr;
    int32_t count = 0;
    TClassDescription* description = nullptr;
    ASSERT_EQ(dynamics->GetArray(78, &base, &count, &description), 0);
    // The array starts at the first material created, so the registry's view and the callers'
    // pointers name the same elements.
    EXPECT_EQ(base, created.front());
    EXPECT_EQ(count, 8);
}

} // namespace
