#pragma once
// The device manager over the Direct3D stand-in on the headless driver, with
// a fresh command manager, manager system ("Normal", initialised, so
// listeners may register), cluster, resource manager and timer. Device
// variables start from their defaults but for a small 320 x 200 window. A
// probe manager stands in the update and render lists, and a listener and
// the device's Present write into one journal.
#include "EngineCoreFixture.h"
#include "core/cluster/TCluster.h"
#include "core/system/TTimer.h"
#include "directx/render/device/DeviceVariables.h"
#include "directx/render/device/DxState.h"
#include "directx/render/device/TDxDeviceManager.h"
#include "engine/render/RenderJournal.h"
#include "engine/render/TRecordingDeviceListener.h"
#include "engine/system/resources/TResourceManager.h"
#include "platform/d3d9/D3D9Control.h"
#include "platform/window/WindowMessages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TJournaledDxDeviceManager : public TDxDeviceManager
{
public:
    explicit TJournaledDxDeviceManager(TRenderJournal& journal) : journal(journal) {}
    int Present() override
    {
        journal.Add("Device", "Present");
        return TDxDeviceManager::Present();
    }
    TRenderJournal& journal;
};

// Journals its update (with "0" for a zero step) and render; the hooks let a
// test act inside a pass.
class TLoopProbe : public TManager
{
public:
    explicit TLoopProbe(TRenderJournal& journal) : journal(journal)
    {
        tier = TierEveryFrame;
        flags = 0;
    }
    void UpdateManager(float dt) override
    {
        journal.Add("Probe", "Update", dt == 0.0f ? "0" : "dt");
        if (onUpdate)
            onUpdate();
    }
    void RenderManager() override
    {
        journal.Add("Probe", "Render");
        if (onRender)
            onRender();
    }
    TRenderJournal& journal;
    std::function<void()> onUpdate;
    std::function<void()> onRender;
};

using TConsoleRecorder = TPrintedLines;

class DxDeviceTest : public EngineCoreTest
{
protected:
    static constexpr int Width = 320;
    static constexpr int Height = 200;

    void SetUp() override
    {
        // Tests never open windows on a desktop.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        PlatformTest::SetUp();
        // The systems the window's activation switches between.
        InstallEngineCore(&console, {"Inactive", "Normal"});
        previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        previousResources = g_ResourceManager;
        resources = TrackedNew<TResourceManager>();
        g_ResourceManager = resources;
        previousTimer = g_Timer;
        timer = TrackedNew<TTimer>();
        g_Timer = timer;

        ResetVariables();
        DrainMessages();
        D3D9Control::FailNextCreations(0);
        D3D9Control::SetTextureMemory(0);
        D3D9Control::HideExEntry(false);
        InitializeDirectX();
        g_Dx.previousValid = 0;
        g_Dx.failureCount = 0;
        g_Dx.restoring = 0;
        g_Dx.changeInProgress = 0;

        manager = std::make_unique<TJournaledDxDeviceManager>(journal);
        previousDevice = g_DeviceManager;
        g_DeviceManager = manager.get();
    }

    void TearDown() override
    {
        if (manager->window)
        {
            HWND window = manager->window;
            manager->currentStep = 1;
            manager->FinalizeManager();
            DestroyWindow(window);
        }
        DrainMessages();
        D3D9Control::FailNextCreations(0);
        D3D9Control::SetTextureMemory(0);
        D3D9Control::HideExEntry(false);
        g_DeviceManager = previousDevice;
        manager.reset();
        g_Timer = previousTimer;
        TrackedDelete(timer);
        g_ResourceManager = previousResources;
        TrackedDelete(resources);
        TrackedDelete(g_Cluster);
        g_Cluster = previousCluster;
        RemoveEngineCore();
        PlatformTest::TearDown();
    }

    static void ResetVariables()
    {
        using namespace DeviceVariables;
        Store(videoAspectRatio, TVariableValue::Int(1));
        Store(adapter, TVariableValue::Int(0));
        Store(position, TVariableValue::Float4(50.0f, 50.0f, 0.0f, 1.0f));
        Store(size, TVariableValue::Float4(Width, Height, 0.0f, 1.0f));
        Store(windowed, TVariableValue::Int(1));
        Store(verticalSync, TVariableValue::Int(0));
        Store(refreshRate, TVariableValue::Int(60));
        Store(constructorMode, TVariableValue::Int(0));
        Store(disableDeactivate, TVariableValue::Int(0));
        Store(windowTitle, TVariableValue::Name(TName("quellary")));
        Store(cursorShow, TVariableValue::Int(0));
        Store(cursorClip, TVariableValue::Int(1));
        Store(frameLatency, TVariableValue::Int(1));
        for (TVariable* variable : {&videoAspectRatio, &adapter, &position, &size, &windowed, &verticalSync,
                                    &refreshRate, &constructorMode, &disableDeactivate, &windowTitle, &cursorShow,
                                    &cursorClip, &frameLatency})
            variable->ClearModified();
    }

    void Start() { ASSERT_EQ(manager->InitializeManager(), 0); }

    // Destroying a game window posts WM_QUIT, which the next loop must not
    // meet.
    static void DrainMessages()
    {
        MSG message{};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
        }
    }

    // The probe in both lists of both systems, and the listener registered.
    void AddProbeAndListener()
    {
        for (const char* name : {"Inactive", "Normal"})
        {
            system->__ActivateSystem(TName(name));
            system->AddUpdateManager(&probe, 0);
            system->AddRenderManager(&probe, 0);
        }
        manager->AddMethod(&listener);
    }

    // The log lines that hold a text, without level and time.
    std::vector<std::string> LogLines(const std::string& part) const
    {
        std::vector<std::string> found;
        for (const std::string& line : LogLinesHolding(part))
        {
            const size_t open = line.find(", \"");
            const size_t close = line.rfind("\" );");
            if (open != std::string::npos && close > open)
                found.push_back(line.substr(open + 3, close - open - 3));
        }
        return found;
    }
    bool LogHas(const std::string& part) const { return !LogLines(part).empty(); }

    TRenderJournal journal;
    TLoopProbe probe{journal};
    TRecordingDeviceListener listener{journal, "Listener"};
    TConsoleRecorder console;
    std::unique_ptr<TJournaledDxDeviceManager> manager;
    TResourceManager* resources = nullptr;
    TTimer* timer = nullptr;

private:
    TCluster* previousCluster = nullptr;
    TResourceManager* previousResources = nullptr;
    TTimer* previousTimer = nullptr;
    TDeviceManager* previousDevice = nullptr;
};
