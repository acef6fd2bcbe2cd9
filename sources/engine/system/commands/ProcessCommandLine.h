#pragma once
// The process's command line. The entry keeps the arguments; they take
// effect only when a script runs the game's console command commandline,
// which reads them back here as one line.

// Keeps the arguments (they live as long as the process). The first one is
// the program's own path.
void __SetProcessCommandLine(int count, const char* const* arguments);

// The kept arguments as one command line, separated by blanks; an argument
// that holds a blank has its value (the part after the first '=', or the
// whole argument) put in double quotes, so that it stays one token. The line
// is written into buffer; returns its length, or -1 when it does not fit
// (the buffer then holds the empty text).
int GetProcessCommandLine(char* buffer, int size);
