#pragma once
// The one key scheme of the engine: input ids 0 to 174 are keys, named by the
// key-name table; ids 1000 to 1004 are the buffered inputs (mouse buttons and
// wheel). Drivers report their key and mouse events with these ids, binds
// name them in their texts, and ids without a name have the empty name.

namespace InputKeyNames {

constexpr int KeyCount = 175;
constexpr int FirstBufferedId = 1000;
constexpr int BufferedCount = 5;

// The key's name; "" for an id without a name or outside the table.
const char* KeyName(int id);
// The buffered input's name for ids 1000 to 1004; "" otherwise.
const char* BufferedName(int id);

// The id whose name equals the text without regard to case: the first key
// from id 0, then the buffered inputs. -1 for an empty text or no match.
int FindId(const char* name);

} // namespace InputKeyNames
