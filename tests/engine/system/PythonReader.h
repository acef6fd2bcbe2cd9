#pragma once
// Runs an inline Python 3 script, an independent reader of the files the
// engine writes, in the current folder and returns what it printed.
#include "TemporaryFolder.h"

#include <cstdio>
#include <string>

inline std::string RunPython(const std::string& script, const std::string& arguments)
{
    const std::string command = "python3 - " + arguments + " > python.out 2>&1";
    FILE* pipe = popen(command.c_str(), "w");
    if (!pipe)
        return "popen failed";
    fwrite(script.data(), 1, script.size(), pipe);
    const int status = pclose(pipe);
    std::string output = ReadWholeFile("python.out");
    std::remove("python.out");
    if (status != 0)
        output += "[python3 failed]";
    return output;
}
