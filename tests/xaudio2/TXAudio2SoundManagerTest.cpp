/*
 * Checks how the sound manager fits into the rest of the program: what it registers, which arrays
 * it adopts, and how it answers the calls made over its life. InitializeManager names it globally
 * and BeginManager attaches its listeners. A cluster load then creates the engine, the next update
 * marks audio as running, and a cluster unload takes both back. Several tests swap a global such
 * as g_Cluster or g_CanvasManager for an object of their own, and each must put the old pointer
 * back before it ends.
 */
#include "FatalMatcher.h"
#include "SoundFixture.h"
#include "core/cluster/TCluster.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/system/state/TStateManager.h"

#include <memory>

namespace {

// Pairs a method with a call of it, so that one loop can check the name in each fatal message.
struct TUnimplementedCase
{
    const char* method;
    // A plain function pointer is enough because the lambdas in the table capture nothing and get
    // the manager as an argument.
    void (*call)(TXAudio2SoundManager& manager);
};

// The out pointers stay unset because these calls are expected to end the process and not to
// return.
const TUnimplementedCase UnimplementedCases[] = {
    {"TXAudio2SoundManager::GetSoundDataLibrary",
     [](TXAudio2SoundManager& m) { TSoundDataLibrary* out; m.GetSoundDataLibrary(&out, 0); }},
    {"TXAudio2SoundManager::CreateSoundDataLibrary",
     [](TXAudio2SoundManager& m) { TSoundDataLibrary* out; m.CreateSoundDataLibrary(&out); }},
    {"TXAudio2SoundManager::CreateSound", [](TXAudio2SoundManager& m) { TSound* out; m.CreateSound(&out); }},
    {"TXAudio2SoundManager::GetSoundReverb",
     [](TXAudio2SoundManager& m) { TSoundReverb* out; m.GetSoundReverb(&out, 0); }},
    {"TXAudio2SoundManager::CreateSoundReverb",
     [](TXAudio2SoundManager& m) { TSoundReverb* out; m.CreateSoundReverb(&out); }},
    {"TXAudio2SoundManager::GetSoundGeometry",
     [](TXAudio2SoundManager& m) { TSoundGeometry* out; m.GetSoundGeometry(&out, 0); }},
    {"TXAudio2SoundManager::CreateSoundGeometry",
     [](TXAudio2SoundManager& m) { TSoundGeometry* out; m.CreateSoundGeometry(&out); }},
};

} // namespace

TEST_F(SoundTest, UnimplementedSlotsAreFatal)
{
    // EXPECT_EXIT makes the call in a child process, which is why the loop can go on after a call
    // that exits with code 1.
    for (const TUnimplementedCase& test : UnimplementedCases)
        EXPECT_EXIT(test.call(*manager), ::testing::ExitedWithCode(1),
                    "xaudio2/xaudio2sound\\([0-9]+\\) : " + FatalPattern(test.method, "unimplemented"))
            << test.method;
}

TEST_F(SoundTest, TheUnitRegistersTheManagerItsVariablesAndItsClasses)
{
    // The program's manager, registered during static initialisation.
    EXPECT_EQ(__LinkAnchorSound(), 0);
    // Looks in the program's own manager system, so this is the instance registered at startup,
    // found by the name it was registered under.
    TManager* registered = ProgramSystem()->FindManager(TName("Sound"));
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->implementationName, TName("XAudio2", 0));

    struct TVariableCase
    {
        const char* name;
        int32_t type;
        // Holds the integer defaults too: values are compared through ToFloat, and the type column
        // tells the two kinds apart.
        float value;
        int flags;
        const char* help;
    };
    const TVariableCase cases[] = {
        {"sound.device.index", TVariableValue::TypeInt, 0, 4, "Index of the sound device to use (0 = default)."},
        {"sound.dopplerscale", TVariableValue::TypeFloat, 0.1f, 4, "Sound Doppler effect intensity scale."},
        {"sound.distancescale", TVariableValue::TypeFloat, 100.0f, 4, "Sound distance attenuation intensity scale."},
        {"sound.updateinterval", TVariableValue::TypeFloat, 0.05f, 4,
         "Minimum interval to update sound listener/emitter velocity and doppler effect."},
        {"sound.3dfilterq", TVariableValue::TypeFloat, 1.0f, 4, "3D sound low-pass filter 1/Q factor."},
        {"sound.initialfadetime", TVariableValue::TypeFloat, 4.0f, 4,
         "Time for volume to reach full power from initialization."},
        {"sound.enabled", TVariableValue::TypeInt, 1, 2, "Enable or disable sound at startup."},
        {"device.audio.mainvolume", TVariableValue::TypeInt, 0, 0, ""},
        {"device.audio.effectsvolume", TVariableValue::TypeFloat, 8.0f, 0,
         "Set the volume for the 'effects' sound group."},
        {"device.audio.musicvolume", TVariableValue::TypeFloat, 4.0f, 0, "Set the volume for the 'music' sound group."},
        {"device.audio.ambientvolume", TVariableValue::TypeFloat, 4.0f, 0,
         "Set the volume for the 'ambient' sound group."},
        {"device.audio.speechvolume", TVariableValue::TypeFloat, 4.0f, 0,
         "Set the volume for the 'speech' sound group."},
    };
    for (const TVariableCase& test : cases)
    {
        const int index = commands->FindVariable(TName(test.name));
        // Stops the test when a name is missing, as the negative index must not reach GetVariable.
        ASSERT_GE(index, 0) << test.name;
        const TVariable* variable = commands->GetVariable(index);
        EXPECT_EQ(variable->value.type, test.type) << test.name;
        EXPECT_FLOAT_EQ(variable->value.ToFloat(), test.value) << test.name;
        // Earlier changes in this process may have marked it modified.
        EXPECT_EQ(variable->flags & ~TVariable::FlagModified, test.flags) << test.name;
        EXPECT_STREQ(variable->helpText, test.help) << test.name;
    }

    TClassDescription* description = nullptr;
    void* base = nullptr;
    // Starts at -1 so that the 0 expected below can only come from GetArray.
    int32_t count = -1;
    struct TClassCase
    {
        uint32_t typeId;
        const char* name;
        int fields;
    };
    // None of these arrays has been set in this test, so GetArray must still succeed, describe the
    // class and report a count of 0. A field count of 0, as for type 72, is valid.
    for (const TClassCase& test : {TClassCase{69, "TSoundGroup", 2}, TClassCase{70, "TSoundDataLibrary", 2},
                                   TClassCase{71, "TSoundData", 4}, TClassCase{72, "TSoundParameter", 0}})
    {
        ASSERT_EQ(manager->GetArray(test.typeId, &base, &count, &description), 0) << test.name;
        EXPECT_STREQ(description->GetName(), test.name);
        EXPECT_EQ(description->GetFieldCount(), test.fields) << test.name;
        EXPECT_EQ(count, 0) << test.name;
    }
    // A type id the manager does not know gives 1, where known types give 0 even when they hold
    // nothing.
    EXPECT_EQ(manager->GetArray(99, &base, &count, &description), 1);
}

TEST_F(SoundTest, TheManagerAdoptsGroupsSoundDataAndReverbZonesAndIgnoresTheOtherArrays)
{
    // The test owns these arrays. The manager only keeps pointers to them, as the address checks
    // below show, so it must be made to let go before they are destroyed.
    auto groups = std::make_unique<TXAudio2SoundGroup[]>(2);
    auto data = std::make_unique<TXAudio2SoundData[]>(3);
    auto zones = std::make_unique<TXAudio2SoundReverb[]>(2);
    groups[1].name = TName("/master");
    data[2].name = TName("chainsaw");
    EXPECT_EQ(manager->SetArray(69, groups.get(), 2), 0);
    EXPECT_EQ(manager->SetArray(71, data.get(), 3), 0);
    EXPECT_EQ(manager->SetArray(76, zones.get(), 2), 0);
    // An ignored type returns 0 just like an adopted one, so the return value does not tell
    // whether the array was taken. Only an unknown type, 99 here, returns 1.
    for (uint32_t ignored : {70u, 72u, 75u})
        EXPECT_EQ(manager->SetArray(ignored, data.get(), 3), 0) << ignored;
    EXPECT_EQ(manager->SetArray(99, data.get(), 3), 1);

    void* base = nullptr;
    int32_t count = 0;
    TClassDescription* description = nullptr;
    ASSERT_EQ(manager->GetArray(76, &base, &count, &description), 0);
    EXPECT_EQ(base, zones.get());
    EXPECT_EQ(count, 2);
    EXPECT_EQ(manager->GetReverbZoneCount(), 2);
    // A null base counts as no zones even with a count of 2. It also ends the manager's hold on
    // zones.
    EXPECT_EQ(manager->SetArray(76, nullptr, 2), 0);
    EXPECT_EQ(manager->GetReverbZoneCount(), 0);

    EXPECT_EQ(manager->GetGroupCount(), 2);
    EXPECT_EQ(manager->GetSoundDataCount(), 3);
    EXPECT_EQ(manager->GetSoundDataLibraryCount(), 0);
    EXPECT_EQ(manager->GetSoundGeometryCount(), 0);
    EXPECT_EQ(manager->FindGroup(TName("/master")), &groups[1]);
    EXPECT_EQ(manager->FindSoundData(TName("chainsaw")), &data[2]);
    // GetGroup hands the group back twice, as its result and through the out pointer, and both
    // must agree.
    TSoundGroup* group = nullptr;
    EXPECT_EQ(manager->GetGroup(&group, 0), &groups[0]);
    EXPECT_EQ(group, &groups[0]);

    // Sound data and groups count as loaded on request; pass 1 of a
    // game-state file releases them.
    EXPECT_EQ(data[0].Request(), 0);
    EXPECT_EQ(groups[0].Request(), 0);
    // Pass 1 is made with a null second argument, and afterwards the data and the group requested
    // above must both be unloaded.
    EXPECT_EQ(manager->OnSaveState(1, nullptr), 0);
    EXPECT_EQ(data[0].state, TResource::StateUnloaded);
    EXPECT_EQ(groups[0].state, TResource::StateUnloaded);
    // The zones were already taken away above, so only groups and sound data are left to release
    // before the arrays go out of scope.
    manager->SetArray(69, nullptr, 0);
    manager->SetArray(71, nullptr, 0);
}

TEST_F(SoundTest, ClusterLoadsStartAudioAndUnloadsStopIt)
{
    XAudio2StandIn::SetDeviceTable({{u"Speakers", 44100, 2, 16, 1, 3}});
    manager->OnClusterLoad();
    EXPECT_NE(TXAudio2SoundManager::Engine(), nullptr);
    // Having an engine is not yet running: IsRunning turns to 1 only in the update that follows
    // the load.
    EXPECT_EQ(manager->IsRunning(), 0);
    manager->UpdateManager(0.016f);
    EXPECT_EQ(manager->IsRunning(), 1);
    EXPECT_EQ(TXAudio2SoundManager::OperationSet(), 1u);
    manager->OnClusterUnload();
    EXPECT_EQ(TXAudio2SoundManager::Engine(), nullptr);
    EXPECT_EQ(manager->IsRunning(), 0);
}

TEST_F(SoundTest, WithoutAnOutputDeviceAStartFailsAndTheProgramRunsOn)
{
    // The old override has to end before the new one is made. A plain assignment would build the
    // new one first and destroy the old one after it, in the wrong order for two overrides of one
    // variable.
    driver.reset();
    // SDL reads its audio driver from this variable, and a name it does not know leaves it without
    // any output.
    driver = std::make_unique<EnvironmentOverride>("SDL_AUDIODRIVER", "no-such-driver");
    manager->OnClusterLoad();
    EXPECT_EQ(TXAudio2SoundManager::Engine(), nullptr);
    EXPECT_EQ(LogLines("FAILED").size(), 1u);
    // The failed start switches the variable off, so a later start does not try again until it is
    // set back to 1.
    EXPECT_EQ(SoundVariables::enabled.GetValue().ToInt(), 0);
    // Updates and unloads still arrive when there is no engine, and they must get through without
    // one.
    manager->UpdateManager(0.016f);
    manager->OnClusterUnload();
    EXPECT_EQ(manager->IsRunning(), 0);
}

TEST_F(SoundTest, InitialisingNamesTheManagerAndBeginningListens)
{
    manager->InitializeManager();
    EXPECT_EQ(g_XAudio2SoundManager, manager);
    EXPECT_EQ(LogLines().back(), "TXAudio2SoundManager::InitializeManager(): XAudio2 initializing.");
    EXPECT_EQ(manager->tier, TManager::TierEveryFrame);
    EXPECT_EQ(manager->workerPreference, 1);
    // Compares the whole flag word, so any further flag set during initialisation fails here.
    EXPECT_EQ(manager->flags, TManager::FlagOncePerFrame | TManager::FlagScaleByStepCount);
}

TEST_F(SoundTest, BeginningListensToTheClusterTheResourcesAndTheGameState)
{
    TCluster* previousCluster = g_Cluster;
    TStateManager* previousState = g_StateManager;
    // New instances start without listeners, so the counts below show just what BeginManager
    // added.
    g_Cluster = TrackedNew<TCluster>();
    g_StateManager = TrackedNew<TStateManager>();
    manager->BeginManager();
    EXPECT_EQ(g_Cluster->GetListenerCount(), 1);
    ASSERT_EQ(g_StateManager->GetMethodCount(), 1);
    // The cast picks the TStateMethods part of the manager, which is the pointer the state manager
    // stores and may differ from the manager's own address.
    EXPECT_EQ(g_StateManager->GetMethod(0), static_cast<TStateMethods*>(manager));

    // Once the manager system has left its creation phase the resource
    // listener is refused.
    system->Finalize();
    EXPECT_FATAL(manager->BeginManager(), "TResourceManager::AddMethod", "manager system 'initialize' is locked");
    // Each replacement is deleted before its global is put back, the state manager first, in
    // reverse order of creation.
    TrackedDelete(g_StateManager);
    g_StateManager = previousState;
    TrackedDelete(g_Cluster);
    g_Cluster = previousCluster;
}

namespace {

// Counts the calls of Flush, so the render step can be checked without a real canvas.
class TCountingCanvas : public TCanvasManager
{
public:
    void Flush() override { ++flushes; }
    int flushes = 0;
};

} // namespace

TEST_F(SoundTest, TheRenderStepFlushesTheCanvas)
{
    TCountingCanvas canvas;
    TCanvasManager* previous = g_CanvasManager;
    g_CanvasManager = &canvas;
    manager->RenderManager();
    // Put back before the check, so the global does not keep pointing at a local object once the
    // test is over.
    g_CanvasManager = previous;
    EXPECT_EQ(canvas.flushes, 1);
}
