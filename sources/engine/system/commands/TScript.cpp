/*
 * Stores one call argument in a function's parameter slot after checking the index, and logs an
 * index it refuses.
 */
#include "engine/system/commands/TScript.h"

#include "core/system/TSystemLog.h"

void TScript::SetArgument(int index, const TVariableValue& value, TScript* function)
{
    // A function declaring 20 parameters still has only 16 slots, so index 16 is refused.
    const int count = function->parameterCount < MaxParameters ? function->parameterCount : MaxParameters;
    if (index < 0 || index >= count)
    {
        LOG_ERROR("TScript::SetArgument(): error: ", "'%s': no parameter %d (%d parameters)",
                  function->name.asChar(), index, function->parameterCount);
        return;
    }
    function->parameters[index] = value;
}
