#pragma once
// The program's command line. The entry keeps the process's arguments; they
// take effect only when a script runs the console command commandline, which
// hands every name[=value] token to OnCommandLineParameter. Each recognised
// name sets one console variable of the game (and runs its change handler):
//
//     windowed[=n]        device_windowed, 1 without a value
//     detaillevel[=n]     device_detaillevel, 5 without a value
//     sound_enabled[=n]   sound_enabled, 1 without a value
//
// Values are decimal integers; text that is no number reads as 0. Names are
// compared exactly. Any other name, and a recognised one whose variable is
// not part of the program, is reported on the console as an undeclared
// command line parameter.

// Keeps the arguments (they live as long as the process). The first one is
// the program's own path.
void __SetProcessCommandLine(int count, const char* const* arguments);

// The kept arguments as one command line, separated by blanks; an argument
// that holds a blank has its value (the part after the first '=', or the
// whole argument) put in double quotes, so that it stays one token. The line
// is written into buffer; returns its length, or -1 when it does not fit
// (the buffer then holds the empty text).
int GetProcessCommandLine(char* buffer, int size);

// Applies one token: name, value text or null, a word it does not read, and
// the token's index (0, the program's path, is ignored). Always 0, so the
// splitter goes on with the next token.
int OnCommandLineParameter(const char* name, const char* value, int reserved, int index);
