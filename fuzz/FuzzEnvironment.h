#pragma once
// What every fuzz target runs in: the core started as the program starts it,
// the program's managers created, initialised and begun by the same console
// lines its start-up script runs, a fresh working folder (also the
// temporary and documents folders) with the file system open, and a fatal
// error that ends the process through abort(), so that the fuzzer reports it
// with its input. Targets call FuzzStart at the top of every run: the first
// call starts everything, every call gives the name store back as the start
// left it. The working folder changes, so the fuzzer is given absolute
// paths (fuzz/run.sh does so).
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
