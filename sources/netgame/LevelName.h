#pragma once
// The level repository name a host sends a joiner: the joiner loads it from
// its own data folder, so it must be a relative path inside that folder.

#include "network/multiplayer/TNetText.h"

namespace LevelName {

// Copies a received name into out (32 bytes, terminated) and answers null,
// or answers why it is refused: a count above 32, no terminator inside the
// field, an absolute path or a ".." component. A count of 0 is the empty
// name.
const char* Check(const TNetText<char, 32>& level, char (&out)[32]);

} // namespace LevelName
