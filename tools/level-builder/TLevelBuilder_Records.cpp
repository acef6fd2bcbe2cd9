// The game logic's plain records of a level: its bushes (one position
// each) and the machines' sync records, one for each machine index.
#include "tools/level-builder/TLevelBuilder.h"
#include "tools/content/ZeroedRecords.h"

#include "core/math/TRandom.h"
#include "game/logic/TBush.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameVehicle.h"

#include <cmath>

// Gathers bush positions from level statements and later turns them into the records the game
// logic manager reads. _Bush adds one position and _Bushes scatters many over a disc; both append
// to the shared list bushes and stop at MaxBushes. _MakeRecords then lifts each position by the
// terrain's height, so the terrain must have its heights by then.
bool TLevelBuilder::_Bush(const TLevelStatement& statement, TContentError& error)
{
    if (bushes.size() == MaxBushes)
        return FailContent(error, statement.file, statement.line, "more than 1024 bushes");
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    float position[3];
    statement.Vector("position", zero, position);
    bushes.push_back({position[0], position[1], position[2]});
    return true;
}

bool TLevelBuilder::_Bushes(const TLevelStatement& statement, TContentError& error)
{
    const int64_t count = statement.Integer("count", 0);
    const double radius = statement.Real("radius", 0.0);
    if (count < 1 || count > static_cast<int64_t>(MaxBushes))
        return FailContent(error, statement.file, statement.line,
                           "bad value '" + statement.Find("count")->text + "' for 'count'");
    // The negated test also refuses a NaN radius, which fails both comparisons.
    if (!(radius > 0.0 && radius < 10000.0))
        return FailContent(error, statement.file, statement.line,
                           "bad value '" + statement.Find("radius")->text + "' for 'radius'");
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    float centre[3];
    statement.Vector("center", zero, centre);
    TRandom random(static_cast<uint32_t>(statement.Integer("seed", 1)));
    for (int64_t i = 0; i < count; ++i)
    {
        // Tested for each bush because earlier statements share the limit: with 1000 in the list
        // and a count of 100, 24 are added before this fails, and they stay in the list.
        if (bushes.size() == MaxBushes)
            return FailContent(error, statement.file, statement.line, "more than 1024 bushes");
        // The square root spreads bushes evenly by area: a draw of 0.25 gives half the radius, the
        // circle holding a quarter of the disc.
        const float distance = static_cast<float>(radius) * std::sqrt(random.GetFloat());
        const float angle = 6.2831853f * random.GetFloat();
        bushes.push_back({centre[0] + distance * std::cos(angle), centre[1], centre[2] + distance * std::sin(angle)});
    }
    return true;
}

void TLevelBuilder::_MakeRecords()
{
    // Bushes stand on the ground.
    bushRecords = ZeroedArray<TBush>(bushes.size());
    for (size_t i = 0; i < bushes.size(); ++i)
    {
        const auto& [x, y, z] = bushes[i];
        bushRecords[i].position = TVector(x, y + terrain.HeightAt(x, z), z, 1.0f);
    }
    if (!bushes.empty())
        g_GameLogicManager->SetArray(TBush::TypeId, bushRecords.get(), static_cast<int32_t>(bushes.size()));
    // Every machine index has its record; the machines' own statements
    // fill theirs.
    syncRecords = ZeroedArray<TGameVehicle>(SyncRecordCount);
    // Registered even when no machine exists; _LinkMachine writes into syncRecords by index, so
    // this must run first.
    g_GameLogicManager->SetArray(TGameVehicle::TypeId, syncRecords.get(), SyncRecordCount);
}
