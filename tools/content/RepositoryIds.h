#pragma once
// The ids of the repositories the game ships. Every data tool and test takes
// its ids from here, so that two repositories never share one.
#include <cstdint>

namespace RepositoryIds {

// engine.data, the engine's own content (TEngineContent::RepositoryId).
constexpr int32_t Engine = 1;
// The tests' own repositories.
constexpr int32_t Test = 77;
// ui.data: the front end's pixels, glyph tables and pages, resident and
// mapped; every other repository depends on it.
constexpr int32_t Ui = 1337;
// menu.data, the front end's cluster.
constexpr int32_t Menu = 1338;
// intro.data, the intro's cluster.
constexpr int32_t Intro = 1339;
// The levels 1 to LevelCount: Level(n).
constexpr int32_t LevelCount = 19;
constexpr int32_t Level(int32_t number) { return 1400 + number; }

} // namespace RepositoryIds
