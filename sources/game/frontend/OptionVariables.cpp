/*
 * Gives the options windows typed access to a fixed set of console variables. Each call looks its
 * identifier up in one static table, resolves the entry and then reads or writes the variable
 * behind it.
 */
#include "game/frontend/OptionVariables.h"

#include "engine/system/commands/TCommand.h"
#include "engine/system/variables/TDeferredVariable.h"

#include <iterator>

namespace {

// Only variables listed here can be reached: any other identifier reads as 0 and its writes are
// dropped, even if such a variable is registered. A new option needs an entry.
TDeferredVariable s_Variables[] = {
    TDeferredVariable("device_mouse_sensitivity"), TDeferredVariable("device_invert_axis"),
    TDeferredVariable("game_startdialog"),         TDeferredVariable("orbitcamera_lock"),
    TDeferredVariable("vehicle_keys"),             TDeferredVariable("device_detaillevel"),
    TDeferredVariable("game_gamma"),               TDeferredVariable("device_audio_mainvolume"),
    TDeferredVariable("device_audio_musicvolume"), TDeferredVariable("device_audio_effectsvolume"),
    TDeferredVariable("device_audio_ambientvolume"),
};

TVariable* Find(const char* identifier)
{
    const TName name = TCommand::DottedName(identifier, 0);
    for (TDeferredVariable& entry : s_Variables)
    {
        if (entry.name == name)
        {
            // The entry must be initialised before its variable pointer is read; the pointer may
            // still be null, which callers test for.
            entry._Initialize();
            return entry.variable;
        }
    }
    return nullptr;
}

} // namespace

namespace OptionVariables {

float ReadFloat(const char* identifier)
{
    const TVariable* variable = Find(identifier);
    if (!variable)
        return 0.0f;
    const TVariableValue& value = variable->GetValue();
    // Types other than float go through ToInt, so a 64-bit or four-float value reads as -1.
    return value.type == TVariableValue::TypeFloat ? value.scalar.real : static_cast<float>(value.ToInt());
}

int ReadInt(const char* identifier)
{
    const TVariable* variable = Find(identifier);
    return variable ? variable->GetValue().ToInt() : 0;
}

// The setter replaces the stored type as well, so an integer variable becomes a float one; ReadInt
// then truncates it, 0.75 to 0.
void WriteFloat(const char* identifier, float value)
{
    if (TVariable* variable = Find(identifier))
        variable->SetFloat(value);
}

void WriteInt(const char* identifier, int value)
{
    if (TVariable* variable = Find(identifier))
        variable->SetInt(value);
}

} // namespace OptionVariables
