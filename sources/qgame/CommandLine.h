#pragma once
// The game's command-line settings. The console command commandline, which
// the start-up script runs once the console variables exist, reads the
// process's command line (at most 1,023 characters; a longer line is not
// applied at all), splits it into name[=value] tokens and hands each one to
// OnCommandLineParameter. Each recognised name sets one console variable of
// the game and runs its change handler, as a change on the console would:
//
//     windowed[=n]        device_windowed, 1 without a value
//     detaillevel[=n]     device_detaillevel, 5 without a value
//     sound_enabled[=n]   sound_enabled, 1 without a value
//
// Values are decimal integers; text that is no number reads as 0. Names are
// compared exactly. Any other name is reported on the console as an
// undeclared command line parameter, and the other tokens still apply. A
// recognised name whose variable the program lacks is no error of the
// command line: "windowed" then does nothing, the other two leave the
// deferred variable's log line.

// Applies one token: name, value text or null, a word it does not read, and
// the token's index (0, the program's path, is ignored). Always 0, so the
// splitter goes on with the next token.
int OnCommandLineParameter(const char* name, const char* value, int reserved, int index);
