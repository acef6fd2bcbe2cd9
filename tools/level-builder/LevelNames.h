#pragma once
// Level codes and the names of their repositories: codes 1 to 12, the
// bonus levels -4, -8 and -12, the tutorials 21 to 24. The game asks for
// "data/level%s%d%s.data" with "_tutorial" before the number of a code
// above 20 (less 20) and "_bonus" after that of a negative code.
#include <string>

// 1 to 19 in the order above, the level's place among the repository ids;
// 0 for a code no level has.
int LevelNumber(int code);
// "level3", "level8_bonus", "level_tutorial1"; empty for a code no level
// has.
std::string LevelName(int code);
