#pragma once
// The program-wide switches of the game's test shortcuts: the cheat flag,
// set by a console login with the access code, and the open-all-levels
// flag, which the front end's level choice reads. Both are 0 at start.

namespace GameCheats {

bool IsLoggedIn();
bool AreAllLevelsOpen();

} // namespace GameCheats
