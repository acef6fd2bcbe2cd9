// A shipped level's goals as its load left them in the game's parameters,
// the machines and marked trees it has, and the sound player's sounds (its
// named sounds and every entry of its variant lists) that the level's
// cluster does not hold as sound data.
#include "LevelRun.h"

#include "core/cluster/TCluster.h"
#include "engine/sound/TSoundData.h"
#include "game/logic/TGameLogicManager.h"
#include "qgame/soundplayer/SoundPlayerSounds.h"

namespace {

bool HoldsSound(const char* text)
{
    return g_Cluster && g_Cluster->FindUserIdObject(TName(text, 0)).TypeId() == TSoundData::TypeId;
}

} // namespace

void NoteGoals(TLevelGoalsNote& note)
{
    if (TGameLogicManager* logic = g_GameLogicManager)
    {
        note.parameters = logic->parameters;
        note.machines[MachineCutter] = logic->GetCutter()->IsInitialized();
        note.machines[MachinePuller] = logic->GetPuller()->IsInitialized();
        note.machines[MachineLifter] = logic->GetLifter()->IsInitialized();
        note.machines[MachineTruck] = logic->GetTruck()->IsInitialized();
        note.machines[MachineFeller] = logic->GetFeller()->IsInitialized();
        note.machines[MachineChipTruck] = logic->GetChipTruck()->IsInitialized();
        note.machines[MachinePlayer] = logic->GetPlayerCount() > 0;
        for (int i = 0; i < logic->GetTreeCount(); ++i)
            note.cuttableTrees += logic->GetTree(i)->cuttingenabled != 0 ? 1 : 0;
    }
    using namespace SoundPlayerSounds;
    for (int i = 0; i < NameCount; ++i)
        if (!HoldsSound(Text(static_cast<Name>(i))))
            note.missingSounds.emplace_back(Text(static_cast<Name>(i)));
    for (int list = 0; list < ListCount; ++list)
    {
        TSoundList& variants = Variants(static_cast<List>(list));
        for (int i = 0; i < variants.Count(); ++i)
            if (!HoldsSound(variants.Entry(i).GetText()))
                note.missingSounds.emplace_back(variants.Entry(i).GetText());
    }
}
