#pragma once
// An XAudio2 sound manager of its own for each test, installed as the
// program's sound manager, over a fresh name manager, log, command manager
// (which registers the sound variables, put back to their defaults), an
// initialised manager system and a resource manager. Audio goes through
// SDL's dummy driver; the stand-in's controls are reset around each test.
#include "EngineCoreFixture.h"
#include "EnvironmentOverride.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/variables/TVariableValue.h"
#include "platform/xaudio2/XAudio2StandIn.h"
#include "xaudio2/SoundVariables.h"
#include "xaudio2/TXAudio2SoundManager.h"

#include <memory>
#include <string>
#include <vector>

class SoundTest : public EngineCoreTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        driver = std::make_unique<EnvironmentOverride>("SDL_AUDIODRIVER", "dummy");
        XAudio2StandIn::Reset();
        TXAudio2SoundManager::__ResetAudioState();
        ResetVariables();
        InstallEngineCore(nullptr, {"Normal"});
        previousResources = g_ResourceManager;
        resources = TrackedNew<TResourceManager>();
        g_ResourceManager = resources;
        previousSound = g_SoundManager;
        manager = TrackedNew<TXAudio2SoundManager>();
        g_SoundManager = manager;
    }
    void TearDown() override
    {
        manager->_Stop();
        manager->SetArray(TSoundGroup::TypeId, nullptr, 0);
        TrackedDelete(manager);
        g_SoundManager = previousSound;
        TrackedDelete(resources);
        g_ResourceManager = previousResources;
        RemoveEngineCore();
        XAudio2StandIn::Reset();
        driver.reset();
        PlatformTest::TearDown();
    }

    static void ResetVariables()
    {
        using namespace SoundVariables;
        deviceIndex.value = TVariableValue::Int(0);
        enabled.value = TVariableValue::Int(1);
        mainVolume.value = TVariableValue::Int(0);
        effectsVolume.value = TVariableValue::Float(8.0f);
        musicVolume.value = TVariableValue::Float(4.0f);
        ambientVolume.value = TVariableValue::Float(4.0f);
        speechVolume.value = TVariableValue::Float(4.0f);
    }

    // The texts of the log's lines that contain the marker, in order.
    std::vector<std::string> LogLines(const std::string& marker = "TXAudio2SoundManager::") const
    {
        std::vector<std::string> lines;
        for (const std::string& line : LogLinesHolding(marker))
        {
            const size_t open = line.find('"');
            const size_t close = line.rfind('"');
            if (open != std::string::npos && close > open)
                lines.push_back(line.substr(open + 1, close - open - 1));
        }
        return lines;
    }

    TXAudio2SoundManager* manager = nullptr;
    TResourceManager* resources = nullptr;
    std::unique_ptr<EnvironmentOverride> driver;

    // The program's own manager system, which the registrations reached.
    TManagerManager* ProgramSystem() const { return previousSystem; }

private:
    TSoundManager* previousSound = nullptr;
    TResourceManager* previousResources = nullptr;
};
