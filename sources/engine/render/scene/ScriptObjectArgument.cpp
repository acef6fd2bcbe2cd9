/*
 * Packs an engine object's pointer into a script value and takes it out again, with the type word
 * telling such values from all others.
 */
#include "engine/render/scene/ScriptObjectArgument.h"

#include <cstdint>

TVariableValue MakeScriptObjectArgument(const void* object)
{
    TVariableValue argument;
    argument.type = ScriptObjectArgumentType;
    argument.SetInt64(static_cast<int64_t>(reinterpret_cast<uintptr_t>(object)));
    return argument;
}

void* ReadScriptObjectArgument(const TVariableValue& argument)
{
    if (argument.type != ScriptObjectArgumentType)
        return nullptr;
    return reinterpret_cast<void*>(static_cast<uintptr_t>(argument.GetInt64()));
}
