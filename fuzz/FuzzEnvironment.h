#pragma once
// What every fuzz target runs in: the core started as the program starts it,
// the program's managers created, initialised and begun by the same console
// lines its start-up script runs, a fresh working folder (also the
// temporary and documents folders) with the file system open, and a fatal
// error that ends the process through abort(), so that the fuzzer reports it
// with its input. Everything starts once, before the first input, in
// LLVMFuzzerInitialize (which libFuzzer and the replay program call), so no
// input pays for a start and none runs into the fuzzer's timeout while a
// loaded machine starts a device. Targets call FuzzStart at the top of every
// run as well: it gives the name store back as the start left it. The
// working folder changes: FuzzInitialize makes the command line's paths
// absolute first.
//
// The program's own fatal errors for bad input are errors the engine means
// to end on; a target that reaches such a case on purpose checks the input
// first and skips it (see each target's comment), so every abort a fuzzer
// reports is a fault.

#include <cstddef>
#include <cstdint>
#include <string>

class TCommandProgram;

void FuzzStart();
// What every LLVMFuzzerInitialize runs first: the relative paths of the
// command line made absolute, since the start changes the working folder,
// then FuzzStart.
void FuzzInitialize(int* argc, char*** argv);
// The working folder.
const std::string& FuzzFolder();
// Writes bytes into a file of the working folder; its path. The file of a
// name is made once and rewritten in place by every later call.
std::string FuzzWriteFile(const char* name, const uint8_t* data, size_t size);
// Whether every instruction of a program runs one of the fuzz commands or
// names no command or variable at all, so that running it changes nothing
// outside the fuzz targets.
bool FuzzIsHarmless(const TCommandProgram& program);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// The environment's own calls FuzzInitialize. A target with a start of its
// own (a device, a loaded level, a manager of its own) defines it instead:
// it calls FuzzInitialize first, then starts the rest, and ends with
// FuzzKeepNames (FuzzFolder.h) when that made names.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
