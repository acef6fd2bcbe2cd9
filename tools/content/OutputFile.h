#pragma once
// The data tools write their output anew on every run: what a previous run
// left is removed first, so that a failed run leaves nothing behind. Only a
// regular file (or a link to one) is removed: an output path naming a device
// or a folder is refused, so that a tool run as root cannot delete, say,
// /dev/null and leave a regular file in its place.
#include <cstdio>
#include <filesystem>
#include <string>

// Removes the previous output at path; false, with the error line printed,
// when something other than a regular file stands there.
inline bool ClearOutput(const std::string& path)
{
    std::error_code failure;
    const std::filesystem::file_status status = std::filesystem::status(path, failure);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    {
        std::fprintf(stderr, "%s(0): error: not a regular file\n", path.c_str());
        return false;
    }
    std::filesystem::remove(path, failure);
    return true;
}
