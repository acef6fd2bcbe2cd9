/*
 * Finds a console variable by name when it is first read or set, and remembers the outcome.
 * GetValue and SetInt both go through _Initialize, so a static of this type may be constructed
 * before the command manager exists.
 */
#include "engine/system/variables/TDeferredVariable.h"

#include "core/system/TSystemLog.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/commands/TCommandManager.h"

TDeferredVariable::TDeferredVariable(const char* identifier)
    : name(TCommand::DottedName(identifier, 1)), identifier(identifier)
{
}

void TDeferredVariable::_Initialize()
{
    // Without a command manager the state stays unresolved, so a later call tries again.
    if (state != StateUnresolved || !g_CommandManager)
        return;
    // Interned again: a static made before the name manager existed has no
    // text yet.
    name = TCommand::DottedName(identifier, 1);
    const int index = g_CommandManager->FindVariable(name);
    if (index >= 0)
    {
        state = StateFound;
        variable = g_CommandManager->GetVariable(index);
        return;
    }
    // This outcome is final: a variable registered afterwards is not picked up.
    state = StateMissing;
    LOG_ERROR("TDeferredVariable::_Initialize(): error: ", "unable to find variable '%s'", name.asChar());
}

const TVariableValue& TDeferredVariable::GetValue()
{
    static const TVariableValue empty;
    _Initialize();
    // The reference leads to the variable's own value, so it shows later changes.
    return variable ? variable->value : empty;
}

void TDeferredVariable::SetInt(int newValue)
{
    _Initialize();
    // Going through the variable's setter marks it as modified and calls OnValueChanged.
    if (variable)
        variable->SetInt(newValue);
}
