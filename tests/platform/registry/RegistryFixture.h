#pragma once
// A registry of the test's own: $XDG_CONFIG_HOME points into a fresh
// temporary folder, so the registry file is "config/quellary/registry" there.
#include "EnvironmentOverride.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = std::make_unique<TemporaryFolder>();
        config = std::make_unique<EnvironmentOverride>("XDG_CONFIG_HOME", (folder->Path() / "config").string());
    }
    void TearDown() override
    {
        config.reset();
        folder.reset();
    }

    std::filesystem::path StoreFile() const { return folder->Path() / "config" / "quellary" / "registry"; }

    std::unique_ptr<TemporaryFolder> folder;
    std::unique_ptr<EnvironmentOverride> config;
};
