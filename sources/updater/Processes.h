#pragma once
// Starting and ending the project's programs.

// Starts a program in the working folder: the command line's first argument
// names the file (no search of PATH), and the whole line, split by the
// Windows rules, is its argument vector. Standard input is inherited;
// standard output and standard error both go to this program's standard
// output. 0, or -1 when the file is missing or cannot be run.
int __StartProcess(const char* commandLine);

// The id of the first process, in numeric order, whose program file has this
// base name (case ignored); a process whose program cannot be read is named
// "Unknown". 0 when none matches.
int __FindProcess(const char* moduleName);

// Ends a process at once (SIGKILL) and waits without limit until it has
// ended. False when the signal was refused; nothing is waited for then.
bool __KillProcessAndWait(int pid);
