// The console variable of the manager system: system_cpu, the worker count.
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/variables/TVariable.h"
#include "engine/system/variables/TVariableValue.h"

namespace {

class Tsystem_cpuVariable : public TVariable
{
public:
    Tsystem_cpuVariable() : TVariable("system_cpu", "system cpu(s)", FlagStartup, TVariableValue::Int(1)) {}

    // Applies the value as the worker count, as __SetProcessorCount without
    // force. A count outside 1-8 (0 would leave no worker, the table holds
    // 8) is clamped with a console error, and the variable keeps the count
    // used, so that it is also what the settings script saves.
    void OnValueChanged() override
    {
        int count = value.ToInt();
        if (count < 1 || count > TManagerManager::MaxWorkers)
        {
            const int clamped = count < 1 ? 1 : TManagerManager::MaxWorkers;
            if (g_CommandManager)
                g_CommandManager->PrintError("system.cpu %d is out of range (1-%d), %d used", count,
                                             TManagerManager::MaxWorkers, clamped);
            value = TVariableValue::Int(clamped);
            count = clamped;
        }
        g_ManagerManager->__SetProcessorCount(count, 0);
    }
};

Tsystem_cpuVariable s_SystemCpu;

} // namespace
