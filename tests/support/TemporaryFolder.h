#pragma once
// A fresh temporary folder for one test; the test runs inside it and it is
// removed afterwards, with the folders the test's death-test children made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        // A death test's child runs the test again in a process of its own
        // and dies before it could remove its folder: its folders are named
        // after the folder of the process that started it, which removes
        // them with its own.
        std::string pattern = (std::filesystem::temp_directory_path() / "quellary-test-XXXXXX").string();
        const std::string owner = OwnerOfThisProcess();
        if (!owner.empty())
            pattern = owner + ChildSuffix + "XXXXXX";
        if (!mkdtemp(pattern.data()))
            ADD_FAILURE() << "cannot create a temporary folder";
        path = pattern;
        if (owner.empty())
        {
            owning = true;
            if (const char* previousOwner = getenv(OwnerVariable))
                ownerBefore = previousOwner;
            setenv(OwnerVariable, OwnerValue().c_str(), 1);
        }
        previous = std::filesystem::current_path();
        std::filesystem::current_path(path);
    }
    ~TemporaryFolder()
    {
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
        if (!owning)
            return;
        const std::string children = path.filename().string() + ChildSuffix;
        for (const std::filesystem::directory_entry& entry :
             std::filesystem::directory_iterator(path.parent_path(), ignored))
            if (entry.path().filename().string().rfind(children, 0) == 0)
                std::filesystem::remove_all(entry.path(), ignored);
        // Folders may end in another order than they began: the variable
        // goes back to an earlier folder only while that one still exists.
        const char* current = getenv(OwnerVariable);
        if (!current || current != OwnerValue())
            return;
        const size_t colon = ownerBefore.find(':');
        if (colon != std::string::npos && std::filesystem::exists(ownerBefore.substr(colon + 1), ignored))
            setenv(OwnerVariable, ownerBefore.c_str(), 1);
        else
            unsetenv(OwnerVariable);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path; }

    // Names the innermost folder of a process as "process id:path", for the
    // processes it starts.
    static constexpr const char* OwnerVariable = "QUELLARY_TEST_FOLDER_OWNER";
    static constexpr const char* ChildSuffix = "-child-";

private:
    std::string OwnerValue() const { return std::to_string(getpid()) + ":" + path.string(); }

    // The folder of the process that started this one, when that process
    // had one; empty in the test's own process.
    static std::string OwnerOfThisProcess()
    {
        const char* owner = getenv(OwnerVariable);
        if (!owner)
            return {};
        const std::string value = owner;
        const size_t colon = value.find(':');
        if (colon == std::string::npos || value.substr(0, colon) == std::to_string(getpid()))
            return {};
        return value.substr(colon + 1);
    }

    std::filesystem::path path;
    std::filesystem::path previous;
    std::string ownerBefore;
    bool owning = false;
};

inline std::string ReadWholeFile(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}
