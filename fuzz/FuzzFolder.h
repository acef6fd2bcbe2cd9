#pragma once
// What the engine's and the update program's fuzz environments share: the
// fresh working folder, the core's start in it, and the name store kept
// after the start and given back before every later run.

// On the first call: makes and enters a fresh working folder, memory-backed
// where /dev/shm exists (also the temporary, documents and configuration
// folders, removed at exit; the system log goes to /dev/null), makes
// a fatal error end the process through abort(), names the project and
// opens the file system; returns true, and the caller finishes its start
// and then calls FuzzKeepNames. On every later call: gives the name store
// (main and kept names) back as FuzzKeepNames found it; returns false.
bool FuzzStartFolder();
void FuzzKeepNames();
