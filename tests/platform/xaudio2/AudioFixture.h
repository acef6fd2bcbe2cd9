#pragma once
// Audio through SDL's dummy driver by default, or its disk driver writing
// the mix into a file of the test's temporary folder; the stand-in's
// controls are reset around every test.
#include "EnvironmentOverride.h"
#include "TemporaryFolder.h"
#include "platform/xaudio2/XAudio2StandIn.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

class AudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = std::make_unique<TemporaryFolder>();
        driver = std::make_unique<EnvironmentOverride>("SDL_AUDIODRIVER", "dummy");
        XAudio2StandIn::Reset();
    }
    void TearDown() override
    {
        XAudio2StandIn::Reset();
        disk.reset();
        driver.reset();
        folder.reset();
    }

    // The mix goes to "mix.raw" in the temporary folder, in real time.
    void UseDiskOutput()
    {
        // The old override restores what it found, so it goes first.
        driver.reset();
        driver = std::make_unique<EnvironmentOverride>("SDL_AUDIODRIVER", "disk");
        disk = std::make_unique<EnvironmentOverride>("SDL_DISKAUDIOFILE", MixPath().string());
    }
    std::filesystem::path MixPath() const { return folder->Path() / "mix.raw"; }
    uintmax_t MixSize() const
    {
        std::error_code ignored;
        const uintmax_t size = std::filesystem::file_size(MixPath(), ignored);
        return ignored ? 0 : size;
    }

    std::unique_ptr<TemporaryFolder> folder;
    std::unique_ptr<EnvironmentOverride> driver;
    std::unique_ptr<EnvironmentOverride> disk;
};
