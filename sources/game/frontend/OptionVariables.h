#pragma once
// The console variables the options windows show and write, reached by name
// (the engine, the sound and the game register them). Reads take the value
// whatever its stored type (integers as stored, floats truncated or
// widened); a missing variable reads 0 and is not written. Writes go through
// the variable's setter: the value and its type are stored, the variable is
// marked for saving and its change handler runs.

namespace OptionVariables {

float ReadFloat(const char* identifier);
int ReadInt(const char* identifier);
void WriteFloat(const char* identifier, float value);
void WriteInt(const char* identifier, int value);

} // namespace OptionVariables
