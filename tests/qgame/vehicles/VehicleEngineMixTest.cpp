// The driven machine's engine in the mix: SDL's disk audio writes what the
// sound manager plays while the vehicle manager's active vehicle steps.
#include "../sound/GameSoundFixture.h"
#include "qgame/vehicles/TVehicle.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Records a one-machine vehicle array through SDL's disk driver and judges the samples by their
// loudness. SetUp points SDL at a raw file before the content starts and then hands the machine to
// the vehicle manager. Each test sets the machine's sound switch and makes it active, and
// RunAndMeasure steps the vehicle and the sound until enough is written, then returns the RMS. The
// vehicle manager is given a plain pointer to the machine, so TearDown takes it back while both
// still exist.
class VehicleEngineMixTest : public SoundContentTest
{
protected:
    void SetUp() override
    {
        SoundContentTest::SetUp();
        mix = Root() / "mix.raw";
        // Dropped first because plain assignment would build the new override before destroying
        // the old one, whose destructor would then run after "disk" was set.
        driver.reset();
        driver = std::make_unique<EnvironmentOverride>("SDL_AUDIODRIVER", "disk");
        file = std::make_unique<EnvironmentOverride>("SDL_DISKAUDIOFILE", mix.string());
        AddVehicleSounds(content, "Machine", nullptr);
        StartContent();
        machine = std::make_unique<TVehicle[]>(1);
        for (int i = 0; i < TVehicleSound::SoundCount; ++i)
            machine[0].sound.aSound[i] = content.GameSound(i);
        ASSERT_NE(g_VehicleManager, nullptr);
        g_VehicleManager->SetArray(TVehicle::TypeId, machine.get(), 1);
    }
    void TearDown() override
    {
        g_VehicleManager->SetActiveVehicle(-1);
        g_VehicleManager->SetArray(TVehicle::TypeId, nullptr, 0);
        SoundContentTest::TearDown();
        file.reset();
    }

    // Frames of the active vehicle and the sound manager until the mix holds
    // half a second (interleaved stereo floats); its RMS.
    float RunAndMeasure()
    {
        // 22050 frames of two channels at 4 bytes a sample: 176400 bytes.
        const uintmax_t wanted = 44100 / 2 * 2 * sizeof(float);
        EXPECT_TRUE(WaitUntil([&] {
            machine[0].Update(FrameTime, 1);
            Update();
            std::error_code error;
            return std::filesystem::file_size(mix, error) >= wanted;
        }));
        manager->_Stop();
        std::ifstream in(mix, std::ios::binary);
        double sum = 0.0;
        size_t count = 0;
        float value;
        while (in.read(reinterpret_cast<char*>(&value), sizeof(value)))
        {
            sum += static_cast<double>(value) * value;
            ++count;
        }
        // An empty file would otherwise measure 0 and let the silence test pass on nothing.
        EXPECT_GT(count, 0u);
        return count ? static_cast<float>(std::sqrt(sum / static_cast<double>(count))) : 0.0f;
    }

    std::filesystem::path mix;
    std::unique_ptr<EnvironmentOverride> file;
    std::unique_ptr<TVehicle[]> machine;
};

TEST_F(VehicleEngineMixTest, TheActiveVehiclesEngineSoundsInTheMix)
{
    machine[0].sound.enabled = 1;
    g_VehicleManager->SetActiveVehicle(0);
    EXPECT_GT(RunAndMeasure(), 0.02f);
}

TEST_F(VehicleEngineMixTest, ADisabledModelLeavesTheMixSilent)
{
    machine[0].sound.enabled = 0;
    g_VehicleManager->SetActiveVehicle(0);
    EXPECT_LT(RunAndMeasure(), 1e-4f);
}

} // namespace
