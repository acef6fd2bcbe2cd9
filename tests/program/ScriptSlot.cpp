#include "ScriptSlot.h"

#include "engine/system/TManagerManager.h"
#include "engine/system/TTestManager.h"

namespace {

class TScriptSlot : public TTestManager
{
public:
    TScriptSlot() { flags = 0; }

    void UpdateManager(float dt) override
    {
        if (script)
            script->UpdateManager(dt);
    }
    void RenderManager() override
    {
        if (script)
            script->RenderManager();
    }

    TTestManager* script = nullptr;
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
