#pragma once
// TVariable: a console variable, one setting of the program. Variables with a
// change handler are classes named T + identifier + Variable that override
// OnValueChanged; the others are plain TVariable statics. Like commands they
// are registered with '_' and typed with '.', and the static instance is its
// own registration node (see TCommand.h): literals only, no allocation,
// statics only.
//
// Every setter stores the value and its type, sets the modified flag and then
// calls OnValueChanged, also when the value did not change. The command
// manager keeps the variables sorted by name value; scripts keep positions in
// that set, so variables are registered only during static initialisation.

#include "core/system/TName.h"
#include "engine/system/variables/TVariableValue.h"

#include <cstdint>

class TVariable
{
public:
    // Modified since start (written by command_save); never saved; start-up
    // setting (saved into the start-up script).
    static constexpr int FlagModified = 1;
    static constexpr int FlagNeverSaved = 2;
    static constexpr int FlagStartup = 4;

    // No value yet: the initialiser writes the default into value itself.
    TVariable(const char* identifier, const char* help, int flags);
    TVariable(const char* identifier, const char* help, int flags, const TVariableValue& defaultValue);
    // A name value; its text is interned with the variable's names.
    TVariable(const char* identifier, const char* help, int flags, const char* defaultName);

    // Called after every change made through a setter.
    virtual void OnValueChanged() {}

    void SetInt(int newValue);
    void SetFloat(float newValue);
    void SetFloat4(float x, float y, float z, float w);
    void SetName(TName newValue);
    // Stores any value the same way.
    void SetValue(const TVariableValue& newValue);
    // The value stays; it is no longer written by command_save.
    void ClearModified() { flags &= ~FlagModified; }

    const TVariableValue& GetValue() const { return value; }

    TName name;
    TName help;
    int32_t flags;
    TVariableValue value;

    // The registration node.
    const char* identifier;
    const char* helpText;
    const char* defaultName = nullptr;
    TVariable* next = nullptr;

    static TVariable* First() { return s_First; }

    // Statics only (see above); trivial, so nothing runs at exit.
    ~TVariable() = default;

private:
    void _Link();

    static TVariable* s_First;
    static TVariable** s_Tail;
};
