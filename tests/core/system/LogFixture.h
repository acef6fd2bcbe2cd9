#pragma once
// A name manager, a locked file-system lock and a log of their own, inside a
// temporary folder, for tests of logging code.
#include "NameManagerFixture.h"
#include "TemporaryFolder.h"
#include "core/system/TFileSystemLock.h"
#include "core/system/TSystemLog.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class LogTest : public NameManagerTest
{
protected:
    void SetUp() override
    {
        NameManagerTest::SetUp();
        folder = std::make_unique<TemporaryFolder>();
        // A binary whose core started at static initialisation gets its
        // own lock and log back afterwards.
        previousLock = g_FileSystemLock;
        previousLog = g_SystemLog;
        g_FileSystemLock = TrackedNew<TFileSystemLock>();
        g_SystemLog = TrackedNew<TSystemLog>();
    }
    void TearDown() override
    {
        TrackedDelete(g_SystemLog);
        g_SystemLog = previousLog;
        TrackedDelete(g_FileSystemLock);
        g_FileSystemLock = previousLock;
        folder.reset();
        NameManagerTest::TearDown();
    }

    void Unlock() { g_FileSystemLock->Unlock(TName("data")); }

    TFileSystemLock* previousLock = nullptr;
    TSystemLog* previousLog = nullptr;
    std::string LogText() const { return ReadWholeFile(folder->Path() / "system.log.js"); }
    // The whole lines of the log that hold a text, in order.
    std::vector<std::string> LogLinesHolding(const std::string& part) const
    {
        std::vector<std::string> found;
        const std::string text = LogText();
        size_t start = 0;
        while (start < text.size())
        {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            if (line.find(part) != std::string::npos)
                found.push_back(std::move(line));
            start = end + 1;
        }
        return found;
    }
    // The lines of the log that hold a text, written at the level.
    std::vector<std::string> LogLinesAt(int level, const std::string& part) const
    {
        std::vector<std::string> found;
        const std::string prefix = "Add( " + std::to_string(level) + " ,";
        for (const std::string& line : LogLinesHolding(part))
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }

    std::unique_ptr<TemporaryFolder> folder;
};
