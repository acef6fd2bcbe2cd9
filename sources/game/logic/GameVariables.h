#pragma once
// Readings of the console variables the game's controls depend on.
#include "engine/system/commands/TCommand.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/variables/TVariable.h"

namespace GameVariables {

// The integer or float reading of a console variable; -1 when it is missing
// or has neither.
inline float Reading(const char* identifier)
{
    if (!g_CommandManager)
        return -1.0f;
    const int index = g_CommandManager->FindVariable(TCommand::DottedName(identifier, 0));
    if (index < 0)
        return -1.0f;
    const TVariableValue& value = g_CommandManager->GetVariable(index)->GetValue();
    switch (value.type)
    {
    case TVariableValue::TypeInt:
    case TVariableValue::TypeHex:
        return static_cast<float>(value.scalar.integer);
    case TVariableValue::TypeFloat:
        return value.scalar.real;
    default:
        return -1.0f;
    }
}

} // namespace GameVariables
