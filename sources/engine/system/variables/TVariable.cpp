/*
 * Links each console variable into one list as it is constructed, and hands it to the command
 * manager if that already exists. The typed setters wrap their argument in a TVariableValue and
 * pass it to SetValue, the common path for a change.
 */
#include "engine/system/variables/TVariable.h"

#include "engine/system/commands/TCommandManager.h"

// Constant initialisation makes both pointers ready before the constructor of any static variable
// runs, whichever unit comes first.
constinit TVariable* TVariable::s_First = nullptr;
// Points at the slot the next variable goes into: s_First while the list is empty, then the next
// member of the last variable.
constinit TVariable** TVariable::s_Tail = &TVariable::s_First;

TVariable::TVariable(const char* identifier, const char* help, int flags)
    : flags(flags), identifier(identifier), helpText(help ? help : "")
{
    _Link();
}

TVariable::TVariable(const char* identifier, const char* help, int flags, const TVariableValue& defaultValue)
    : flags(flags), value(defaultValue), identifier(identifier), helpText(help ? help : "")
{
    _Link();
}

TVariable::TVariable(const char* identifier, const char* help, int flags, const char* defaultName)
    : flags(flags), identifier(identifier), helpText(help ? help : ""), defaultName(defaultName)
{
    // Set directly and not through SetValue, so a default neither counts as modified nor calls
    // OnValueChanged.
    value.type = TVariableValue::TypeName;
    value.name = TName(defaultName, 0);
    _Link();
}

void TVariable::_Link()
{
    *s_Tail = this;
    s_Tail = &next;
    // This runs inside the base constructor, where overrides of a derived class are not yet in
    // effect.
    if (g_CommandManager)
        g_CommandManager->AddVariable(this);
}

void TVariable::SetValue(const TVariableValue& newValue)
{
    value = newValue;
    flags |= FlagModified;
    // Called last, because an override reads the new value from the member. It is called even when
    // the value is the same as before.
    OnValueChanged();
}

void TVariable::SetInt(int newValue)
{
    SetValue(TVariableValue::Int(newValue));
}

void TVariable::SetFloat(float newValue)
{
    SetValue(TVariableValue::Float(newValue));
}

void TVariable::SetFloat4(float x, float y, float z, float w)
{
    SetValue(TVariableValue::Float4(x, y, z, w));
}

void TVariable::SetName(TName newValue)
{
    SetValue(TVariableValue::Name(newValue));
}
