#include "game/logic/TGameType.h"

#include "game/logic/TGameLogicManager.h"

#include <iterator>

// Named apart: the library compiles in batches that share file scope.
namespace GameTypeRows {

using G = TGameLogicManager;
using TRules = TGameType::TRules;
using TTreeCount = TGameType::TTreeCount;
using TChoppedNotice = TGameType::TChoppedNotice;
constexpr int Any = TGameType::AnyMachine;

constexpr uint32_t Bit(int machine)
{
    return 1u << machine;
}

constexpr uint32_t Cutter = Bit(G::MachineCutter);
constexpr uint32_t Feller = Bit(G::MachineFeller);
constexpr uint32_t PullerAndSawmillCrane = Bit(G::MachinePuller) | Bit(G::MachineSawmillCrane);
constexpr uint32_t LifterTruckAndCrane = Bit(G::MachineLifter) | Bit(G::MachineTruckCrane) | Bit(G::MachineTruck);

// By value. Columns: key, rules, starting machine, machines allowed,
// tutorial pages kept, trees counted, the felled tree's notice, logs out and
// trees down at the start, the machine whose hints run.
constexpr TGameType Types[] = {
    {"GameTypeQuantity", TRules::Quantity, Any, 0, false, TTreeCount::None, TChoppedNotice::Every, false, false, Any},
    {"GameTypeTimed", TRules::Timed, Any, 0, false, TTreeCount::None, TChoppedNotice::Every, false, false, Any},
    {"GameTypeFree", TRules::Free, Any, 0, false, TTreeCount::None, TChoppedNotice::Every, false, false, Any},
    {"GameTypeTimedCutter", TRules::Timed, G::MachineCutter, Cutter, false, TTreeCount::Felled,
     TChoppedNotice::Every, false, false, Any},
    {"GameTypeTimedLifter", TRules::Timed, G::MachineLifter, LifterTruckAndCrane, false, TTreeCount::None,
     TChoppedNotice::Every, true, false, Any},
    {"GameTypeQuantityCutter", TRules::Quantity, G::MachineCutter, Cutter, true, TTreeCount::Felled,
     TChoppedNotice::NotTheLast, false, false, Any},
    {"GameTypeQuantityPuller", TRules::Quantity, G::MachinePuller, PullerAndSawmillCrane, true,
     TTreeCount::Delivered, TChoppedNotice::None, false, true, G::MachinePuller},
    {"GameTypeQuantityLifter", TRules::Quantity, G::MachineLifter, LifterTruckAndCrane, true, TTreeCount::None,
     TChoppedNotice::Every, true, false, G::MachineLifter},
    {"GameTypeQuantityFeller", TRules::Quantity, G::MachineFeller, Feller, true, TTreeCount::PutDown,
     TChoppedNotice::Every, false, false, Any},
    {"GameTypeTimedFeller", TRules::Timed, G::MachineFeller, Feller, false, TTreeCount::PutDown,
     TChoppedNotice::Every, false, false, Any},
    // Named for its trees, it counts them as they fall.
    {"GameTypeQuantityTrees", TRules::Quantity, Any, 0, false, TTreeCount::Felled, TChoppedNotice::Every, false,
     false, Any},
};
static_assert(std::size(Types) == TGameType::Count, "a row per game type");

// Any other value.
constexpr TGameType Unknown = {
    "GameTypeFree", TRules::None, Any, 0, false, TTreeCount::None, TChoppedNotice::Every, false, false, Any};

} // namespace GameTypeRows

const TGameType& TGameType::Of(int32_t value)
{
    return IsKnown(value) ? GameTypeRows::Types[value] : GameTypeRows::Unknown;
}

bool TGameType::AllowsMachine(int machine) const
{
    if (machines == 0)
        return true;
    return machine >= 0 && machine < 32 && (machines & GameTypeRows::Bit(machine)) != 0;
}
