// The machine keys in every shipped level, in the program's own run
// (LevelRun.h): a key of a machine the level's source places, and its game
// type allows, enters it (the truck while its autopilot does not drive);
// any other key changes nothing: the controlled
// machine (which the HUD's key panel shows) and the next saved game stay
// as they were. Whatever the key did, the HUD's machine bar lights the icon
// of the controlled machine's key (key n icon n, the player on foot's key 0
// last) and the keys panel shows its rows.
#include "LevelRun.h"

#include "game/logic/TGameLogicManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Logic = TGameLogicManager;

// The machine of each key "1" to "9"; -1: the key has none.
constexpr int KeyMachines[9] = {Logic::MachineCutter,     Logic::MachineFeller, Logic::MachinePuller,
                                Logic::MachineSawmillCrane, Logic::MachineLifter, Logic::MachineTruckCrane,
                                Logic::MachineTruck,      Logic::MachineChipTruck, -1};

// The icon of the machine bar, counted from 1, that lights for the machine:
// the place of its key, "1" to "8" and then "0" for the player on foot.
int IconOf(int machine)
{
    if (machine == Logic::MachinePlayer)
        return 9;
    for (int k = 0; k < 8; ++k)
        if (KeyMachines[k] == machine)
            return k + 1;
    return -1;
}

// What a level's source places, and its game type.
struct TPlaced
{
    std::set<int> machines;
    int gametype = -1;
};

TPlaced ReadPlaced(const std::string& stem)
{
    TPlaced placed;
    std::ifstream source(fs::path(QUELLARY_CONTENT_ROOT) / "levels" / (stem + ".level"));
    std::string line;
    while (std::getline(source, line))
    {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        const struct
        {
            const char* kind;
            int machine;
        } kinds[] = {{"cutter", Logic::MachineCutter}, {"feller", Logic::MachineFeller},       {"puller", Logic::MachinePuller},
                     {"lifter", Logic::MachineLifter}, {"truck", Logic::MachineTruck},         {"chiptruck", Logic::MachineChipTruck}};
        for (const auto& k : kinds)
            if (kind == k.kind)
                placed.machines.insert(k.machine);
        if (kind == "crane")
            placed.machines.insert(line.find("\"SawmillCrane1\"") != std::string::npos ? Logic::MachineSawmillCrane
                                                                                       : Logic::MachineTruckCrane);
        const size_t type = line.find(" type=");
        if (kind == "level" && type != std::string::npos)
            placed.gametype = std::stoi(line.substr(type + 6));
    }
    return placed;
}

// The machines a game type lets the player take.
bool AllowedByGameType(int gametype, int machine)
{
    switch (gametype)
    {
    case 3:
    case 5:
        return machine == Logic::MachineCutter;
    case 4:
    case 7:
        return machine == Logic::MachineLifter || machine == Logic::MachineTruckCrane || machine == Logic::MachineTruck;
    case 6:
        return machine == Logic::MachinePuller || machine == Logic::MachineSawmillCrane;
    case 8:
    case 9:
        return machine == Logic::MachineFeller;
    default:
        return true;
    }
}

} // namespace

TEST(LevelLoadTest, EveryShippedLevelEntersItsOwnMachinesAndIgnoresTheKeysOfOthers)
{
    const TLevelRun& run = RunLevels();
    int sources = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(QUELLARY_CONTENT_ROOT) / "levels"))
        sources += entry.path().extension() == ".level" ? 1 : 0;
    ASSERT_EQ(static_cast<int>(run.machineKeys.size()), sources);
    for (const auto& [stem, note] : run.machineKeys)
    {
        const TPlaced placed = ReadPlaced(stem);
        ASSERT_GE(placed.gametype, 0) << stem;
        EXPECT_EQ(placed.machines.count(note.started), 1u) << stem << " starts in " << note.started;
        ASSERT_EQ(note.keys.size(), 9u) << stem;
        for (int k = 0; k < 9; ++k)
        {
            const TMachineKeysNote::TKey& key = note.keys[k];
            const int machine = KeyMachines[k];
            const bool enters = machine >= 0 && placed.machines.count(machine) &&
                                AllowedByGameType(placed.gametype, machine) &&
                                !(machine == Logic::MachineTruck && note.truckDriving);
            const std::string where = stem + " key " + std::to_string(k + 1);
            ASSERT_GE(key.litIcon, 0) << where << ": no HUD";
            EXPECT_EQ(key.litIcon, IconOf(key.after)) << where << " in machine " << key.after;
            EXPECT_GT(key.keyRows, 0) << where << " in machine " << key.after;
            if (enters)
            {
                EXPECT_EQ(key.after, machine) << where;
                EXPECT_EQ(key.savedMachine, machine) << where;
                continue;
            }
            EXPECT_EQ(key.after, key.before) << where;
            EXPECT_FALSE(key.saveChanged) << where;
            EXPECT_EQ(key.savedMachine, key.before) << where;
        }
    }
}
