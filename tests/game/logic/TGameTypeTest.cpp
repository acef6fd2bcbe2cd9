/*
 * Checks the game type table through TGameType::Of(), which turns a number into a type's entry.
 * One test runs rows of type, machine and expected answer through AllowsMachine(); the other looks
 * up numbers outside the table and expects the entry for free play, which has no rules or targets
 * and allows the feller.
 */
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameType.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using G = TGameLogicManager;

struct TMachineRule
{
    int32_t type;
    int machine;
    bool allowed;
};

// The machine types hold the player to their machines; the others do not.
constexpr TMachineRule MachineRules[] = {
    {TGameType::TimedCutter, G::MachineCutter, true},
    {TGameType::QuantityCutter, G::MachinePlayer, false},
    {TGameType::TimedLifter, G::MachineTruck, true},
    {TGameType::QuantityLifter, G::MachineTruckCrane, true},
    {TGameType::QuantityLifter, G::MachineFeller, false},
    {TGameType::QuantityPuller, G::MachineSawmillCrane, true},
    {TGameType::QuantityPuller, G::MachineLifter, false},
    {TGameType::TimedFeller, G::MachineFeller, true},
    {TGameType::QuantityFeller, -1, false},
    {TGameType::QuantityFeller, 40, false},
    {TGameType::Free, G::ViewPlayerOrbit, true},
    {TGameType::Quantity, G::MachineChipTruck, true},
};

} // namespace

// The rows include machine numbers -1 and 40, which a machine type has to turn down like a wrong
// machine. The trace names the failing row, as the expectation alone shows just two booleans.
TEST(TGameType, MachineTypesAllowTheirMachinesOnly)
{
    for (const TMachineRule& rule : MachineRules)
    {
        SCOPED_TRACE("type " + std::to_string(rule.type) + " machine " + std::to_string(rule.machine));
        EXPECT_EQ(TGameType::Of(rule.type).AllowsMachine(rule.machine), rule.allowed);
    }
}

TEST(TGameType, ValuesOutsideTheTableAreFreeWithoutRules)
{
    // One below the table, the first number past its end, and one far beyond. The cast gives the
    // list a single element type.
    for (int32_t value : {-1, int32_t{TGameType::Count}, 1000})
    {
        SCOPED_TRACE(value);
        const TGameType& type = TGameType::Of(value);
        EXPECT_FALSE(TGameType::IsKnown(value));
        EXPECT_STREQ(type.key, "GameTypeFree");
        EXPECT_EQ(type.rules, TGameType::TRules::None);
        EXPECT_FALSE(type.HasTargets());
        EXPECT_EQ(type.startingMachine, TGameType::AnyMachine);
        EXPECT_TRUE(type.AllowsMachine(G::MachineFeller));
    }
}
