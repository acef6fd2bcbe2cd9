#pragma once
// A name manager, a locked file-system lock and a log of their own, inside a
// temporary folder, for tests of logging code.
#include "NameManagerFixture.h"
#include "TemporaryFolder.h"
#include "core/system/TFileSystemLock.h"
#include "core/system/TSystemLog.h"

#include <memory>
#include <string>

class LogTest : public NameManagerTest
{
protected:
    void SetUp() override
    {
        NameManagerTest::SetUp();
        folder = std::make_unique<TemporaryFolder>();
        g_FileSystemLock = TrackedNew<TFileSystemLock>();
        g_SystemLog = TrackedNew<TSystemLog>();
    }
    void TearDown() override
    {
        TrackedDelete(g_SystemLog);
        g_SystemLog = nullptr;
        TrackedDelete(g_FileSystemLock);
        g_FileSystemLock = nullptr;
        folder.reset();
        NameManagerTest::TearDown();
    }

    void Unlock() { g_FileSystemLock->Unlock(TName("data")); }
    std::string LogText() const { return ReadWholeFile(folder->Path() / "system.log.js"); }

    std::unique_ptr<TemporaryFolder> folder;
};
