#pragma once
// The log fixture, unlocked, with every folder the platform layer reads from
// the environment pointed into the test's own folder: $TMPDIR at "tmp",
// $XDG_DOCUMENTS_DIR at "documents" and $XDG_CONFIG_HOME at "config". The
// environment is restored afterwards.
#include "EnvironmentOverride.h"
#include "LogFixture.h"
#include "core/system/SystemFolders.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class PlatformTest : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        const std::filesystem::path root = folder->Path();
        std::filesystem::create_directory(root / "tmp");
        std::filesystem::create_directory(root / "documents");
        overrides.emplace_back(std::make_unique<EnvironmentOverride>("TMPDIR", (root / "tmp").string()));
        overrides.emplace_back(
            std::make_unique<EnvironmentOverride>("XDG_DOCUMENTS_DIR", (root / "documents").string()));
        overrides.emplace_back(std::make_unique<EnvironmentOverride>("XDG_CONFIG_HOME", (root / "config").string()));
        __ForgetTempPath();
        Unlock();
    }
    void TearDown() override
    {
        overrides.clear();
        __ForgetTempPath();
        LogTest::TearDown();
    }

    std::filesystem::path Root() const { return folder->Path(); }
    // The per-user temporary folder inside the test's folder.
    std::string TempFolder() const { return __GetTempPath(); }

    std::vector<std::unique_ptr<EnvironmentOverride>> overrides;
};
