#pragma once
// What the engine's and the update program's fuzz environments share: the
// fresh working folder, the core's start in it, and the name store kept
// after the start and given back before every later run.

// On the first call: makes and enters a fresh working folder (also the
// temporary, documents and configuration folders, removed at exit), makes
// a fatal error end the process through abort(), names the project and
// opens the file system; returns true, and the caller finishes its start
// and then calls FuzzKeepNames. On every later call: gives the name store
// back as FuzzKeepNames found it; returns false.
bool FuzzStartFolder();
void FuzzKeepNames();
