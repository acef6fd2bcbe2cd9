#pragma once
// TDeferredVariable: a reference to a console variable by name, for units
// that read a variable defined elsewhere. It is declared as a static and
// looks the variable up on first use; a missing variable is logged once, reads
// then give an empty value (type 0) and setters do nothing.

#include "core/system/TName.h"
#include "engine/system/variables/TVariable.h"
#include "engine/system/variables/TVariableValue.h"

#include <cstdint>

class TDeferredVariable
{
public:
    static constexpr int StateUnresolved = 0;
    static constexpr int StateFound = 1;
    static constexpr int StateMissing = 2;

    explicit TDeferredVariable(const char* identifier);

    // Looks the variable up once; nothing happens while no command manager
    // exists.
    void _Initialize();

    const TVariableValue& GetValue();
    void SetInt(int newValue);

    TName name;
    int32_t state = StateUnresolved;
    TVariable* variable = nullptr;

private:
    const char* identifier;
};
