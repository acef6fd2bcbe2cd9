#include "ScriptSlot.h"

#include "engine/system/managers/TManagerManager.h"
#include "engine/system/managers/TTestManager.h"

namespace {

class TScriptSlot : public TTestManager
{
public:
    TScriptSlot() { flags = 0; }

    void UpdateManager(float dt) override
    {
        if (!script)
            return;
        _Share();
        script->UpdateManager(dt);
    }
    void RenderManager() override
    {
        if (!script)
            return;
        _Share();
        script->RenderManager();
    }

    TTestManager* script = nullptr;

private:
    // The manager system counts the calls of the manager it holds, the
    // slot: the script reads them as its own.
    void _Share()
    {
        script->renderCalls = renderCalls;
        script->updateCalls = updateCalls;
    }
};

TScriptSlot s_Slot;
[[maybe_unused]] const int s_SlotRegistered =
    g_ManagerManager->RegisterManager("Test", "Test", &g_TestManager, &s_Slot);

} // namespace

void ScriptSlot::Use(TTestManager* script)
{
    s_Slot.script = script;
    s_Slot.flags = script->flags;
    s_Slot.tier = script->tier;
}
