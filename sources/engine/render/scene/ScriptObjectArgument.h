#pragma once
// Object arguments of script functions. An argument of type 6 hands a script
// a pointer to an engine object (a prop, an animation, a trigger's actor and
// geometry). A pointer needs 64 bits here while a value's words are 32 bits
// wide, so the pointer lies in the words x and y, as a 64-bit integer's
// value does; the scalar word stays 0.

#include "engine/system/variables/TVariableValue.h"

// The type word of an object argument.
inline constexpr int32_t ScriptObjectArgumentType = TVariableValue::TypeHex;

// The argument that hands the object to a script.
TVariableValue MakeScriptObjectArgument(const void* object);

// The object an argument holds; null for an argument of any other type.
void* ReadScriptObjectArgument(const TVariableValue& argument);
