#pragma once
// The program's own start-up in a test process: ShippedStartUp.cpp starts
// the core and links every library above the engine as the program's entry
// does, at the same stage of static initialisation; these functions set up a
// copy of the shipped data in a folder and run the shipped start-up script
// there, headless. A test binary that uses them lists ShippedStartUp.cpp
// among its sources (tests/CMakeLists.txt) and defines QUELLARY_DATA_PATH.
#include <filesystem>
#include <initializer_list>
#include <string>

namespace ShippedStartUp {

// Copies the start-up script's folder "system", the front end's and the
// intro's repositories and the named levels ("data/level1.data") into the
// folder, and makes the folders the run keeps its own files in ("tmp",
// "config", "documents") and the levels' folder "data".
void CopyData(const std::filesystem::path& folder, std::initializer_list<const char*> levels = {});

struct TResult
{
    // The start-up script's result, and the log the run left in the folder.
    int result = -1;
    std::string log;
};

// Runs "system/system" in the folder, the current one, on SDL's offscreen
// video and dummy audio, with the temporary, configuration and documents
// folders inside it, as the project "timberfall".
TResult Run(const std::filesystem::path& folder);

} // namespace ShippedStartUp
