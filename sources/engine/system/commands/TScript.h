#pragma once
// TScript and TScriptThread: the functions and running threads of a script
// system, as the engine's commands and objects use them. The script system
// itself is not part of this program; one that is supplied derives its
// function and thread objects from these and serves them through its
// manager (TScriptManager.h).
//
// Calling a function: Prepare, set each argument with SetArgument (the
// argument's type must be the parameter slot's declared type), then Run,
// which writes the function's result.

#include "core/system/TName.h"
#include "engine/system/variables/TVariableValue.h"

#include <cstdint>

// What a script object names itself by; the second word is the name (the
// module of a function, the function of a thread).
struct TScriptRecord
{
    int32_t kind;
    TName name;
};

class TScript
{
public:
    static constexpr int MaxParameters = 16;
    // The class type that a record's pointer field to a script names.
    static constexpr int32_t TypeId = 60;

    // The parameter types a declared slot may have.
    static constexpr int32_t TypeInt = TVariableValue::TypeInt;
    static constexpr int32_t TypeFloat = TVariableValue::TypeFloat;
    static constexpr int32_t TypeName = TVariableValue::TypeName;

    virtual ~TScript() = default;

    virtual const TScriptRecord* GetRecord() const = 0;
    // Called just before the arguments are set for a run; its result is not
    // read.
    virtual int Prepare() = 0;
    virtual void Run(TVariableValue* result) = 0;

    // Copies the value's seven words into parameter slot index of function.
    // An index outside the function's parameters is refused with a log line.
    static void SetArgument(int index, const TVariableValue& value, TScript* function);

    TName name;
    // The name "void" for a function without a result.
    TName returnType;
    // Nonzero for a function that runs as a script thread.
    int32_t threadFlag = 0;
    int32_t reserved = 0;
    int32_t parameterCount = 0;
    // The type word of each slot is the parameter's declared type.
    TVariableValue parameters[MaxParameters];
};

class TScriptThread
{
public:
    virtual ~TScriptThread() = default;

    virtual const TScriptRecord* GetRecord() const = 0;

    TName name;
};
