#include "game/logic/TLevelFlowMethods.h"

#include "core/system/TSystemLog.h"

TLevelFlowMethods* g_LevelFlowMethods = nullptr;

namespace {

class TAbsentLevelFlow final : public TLevelFlowMethods
{
public:
    bool IsInGame() override { return false; }
    bool IsFreePlay() override { return false; }
    void LeaveLevel() override { _Skip(0, "LeaveLevel"); }
    void StartLevel(int, int) override { _Skip(1, "StartLevel"); }
    void JoinLevel(TFernhollowSavedGame*) override { _Skip(2, "JoinLevel"); }

private:
    void _Skip(int operation, const char* name)
    {
        // Each operation has its own flag: a second StartLevel is silent, a first JoinLevel after
        // it still logs.
        if (logged[operation])
            return;
        logged[operation] = true;
        LOG_PRINT("TLevelFlowMethods: ", "no level flow: %s skipped.", name);
    }

    bool logged[3] = {};
};

TAbsentLevelFlow s_AbsentLevelFlow;

} // namespace

TLevelFlowMethods* LevelFlow()
{
    // Chosen anew on each call, so a kept pointer can go stale.
    return g_LevelFlowMethods ? g_LevelFlowMethods : &s_AbsentLevelFlow;
}
