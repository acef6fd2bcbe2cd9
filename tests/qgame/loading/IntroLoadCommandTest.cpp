// intro_load: the intro's repository, the slide show while another thread
// reads the main repository's file, then the main repository under the
// LOADING screen; its argument errors and the way without an intro.
#include "ClusterImage.h"
#include "LoadingFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Forwards the device operations the loading screens use to the real device
// manager and records the threads that call them.
class TThreadRecordingDevice : public TDeviceManager
{
public:
    explicit TThreadRecordingDevice(TDeviceManager* device) : device(device) {}

    // The comma operator runs Record() first and then yields the real device's own result, so a
    // forwarded call behaves as it would without the wrapper and merely leaves its thread's id
    // behind.
    HWND GetWindowHandle() override { return Record(), device->GetWindowHandle(); }
    int GetWidth() override { return Record(), device->GetWidth(); }
    int GetHeight() override { return Record(), device->GetHeight(); }
    int ActivateBackBuffer(int useDepthStencil) override { return Record(), device->ActivateBackBuffer(useDepthStencil); }
    int Clear(int flags, const uint32_t* color, float depth, int stencil) override
    {
        return Record(), device->Clear(flags, color, depth, stencil);
    }
    int Present() override { return Record(), device->Present(); }
    void CopyToBackBuffer(const TPixelBlock* block) override
    {
        Record();
        device->CopyToBackBuffer(block);
    }
    int ProcessMessages() override { return Record(), device->ProcessMessages(); }
    int IsActive() override { return Record(), device->IsActive(); }
    void SetActive(int flag) override
    {
        Record();
        device->SetActive(flag);
    }
    int IsDeviceReady() override { return Record(), device->IsDeviceReady(); }
    void SetInteractive(int flag) override
    {
        Record();
        device->SetInteractive(flag);
    }

    // Returns a copy made under the lock, so the caller can compare it while other threads might
    // still be recording.
    std::set<std::thread::id> Threads()
    {
        std::lock_guard<std::mutex> guard(lock);
        return threads;
    }

private:
    // Takes the lock because calls may arrive from several threads at once. The set keeps one
    // entry per thread however many calls it makes, so a test can compare it with the set of
    // threads it expects.
    void Record()
    {
        std::lock_guard<std::mutex> guard(lock);
        threads.insert(std::this_thread::get_id());
    }

    // Not owned: the wrapped manager has to outlive this object.
    TDeviceManager* device;
    std::mutex lock;
    std::set<std::thread::id> threads;
};

// Counts cluster loads and records their threads.
class TClusterLoadRecorder : public TClusterMethods
{
public:
    void OnClusterLoad() override { threads.push_back(std::this_thread::get_id()); }
    // A vector and not a set, so that a second announcement from the same thread shows as a second
    // element.
    std::vector<std::thread::id> threads;
};

class IntroLoadCommandTest : public LoadingTest
{
protected:
    std::vector<std::string> Run(const char* line)
    {
        // Drops what earlier commands printed, so the returned lines belong to this command alone
        // and an empty result means that it printed nothing.
        console.lines.clear();
        commands->ExecuteString(line);
        return console.lines;
    }

    // The main repository: bytes and an image of the textures.
    void WriteMain(const char* path)
    {
        // A builder of its own with its own id, apart from the fixture's builder that writes the
        // intro's file. A failed write ends just this helper, because ASSERT_TRUE returns from the
        // function it stands in; the test itself goes on.
        RepositoryBuilder main(0x62, TRepositoryHeader::FlagMapped);
        main.AddPattern(300000, 7);
        main.SetClusterImage(SaveClusterImage({textures.get()}));
        ASSERT_TRUE(main.Write(path));
    }

    TClusterLoadRecorder recorder;
};

TEST_F(IntroLoadCommandTest, OneArgumentPrintsTheErrorAndLoadsNothing)
{
    StartAt(320, 200);
    const std::vector<std::string> printed = Run("intro.load \"intro.data\"");
    // Has to stop the test on a mismatch, since printed[0] is read next.
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_NE(printed[0].find("command does not take 1 parameter (2 expected)"), std::string::npos) << printed[0];
    // The argument count is checked before anything is loaded, so neither a repository load nor
    // the LOADING screen may leave a trace.
    EXPECT_FALSE(LogHas("TResourceManager::LoadRepository()"));
    EXPECT_TRUE(manager->IsActive());
    EXPECT_FALSE(g_Loading.IsSetUp());
}

TEST_F(IntroLoadCommandTest, WithoutAnIntroTheMainRepositoryLoadsAndIsAnnounced)
{
    AddPicture("plain", 4, 4, [](int, int) { return 0u; });
    StartAt(320, 200);
    // No intro record was put into the loading manager, so the saved image carries none. The file
    // intro.data still loads first; what is left out is the player.
    builder->SetClusterImage(SaveClusterImage({textures.get(), loading.get()}));
    ASSERT_TRUE(builder->Write("intro.data"));
    WriteMain("menu.data");
    // The recorder is a member of the fixture and not a local, so it still exists while TearDown()
    // takes the cluster apart.
    g_Cluster->AddMethods(&recorder);
    EXPECT_TRUE(Run("intro.load \"intro.data\" \"menu.data\"").empty());
    EXPECT_EQ(LogLines("TResourceManager::LoadRepository(): '"),
              (std::vector<std::string>{"TResourceManager::LoadRepository(): 'intro.data'",
                                        "TResourceManager::LoadRepository(): 'menu.data'"}));
    EXPECT_EQ(recorder.threads.size(), 1u) << "announced once, the main repository's";
    EXPECT_FALSE(LogHas("TIntroLoading::Initialize()"));
    EXPECT_TRUE(manager->IsActive());
    EXPECT_TRUE(LogHas("TLoadingManager::OnClusterLoad(): uploading video resources done"));
}

TEST_F(IntroLoadCommandTest, TheIntroPlaysOnTheMainThreadWhileItsThreadOnlyReadsTheFile)
{
    AddPicture("one", 16, 9, [](int, int) { return 0xFF8000u; });
    AddPicture("two", 16, 9, [](int, int) { return 0x0080FFu; });
    StartAt(320, 200);
    // Record() lists the pictures that exist at this moment, so it comes after both AddPicture()
    // calls. Two pictures of 0.3 s with fades of 0.1 s keep the slide show short, and the
    // reference width of 16 equals the pictures' width.
    TUIIntro record = Record(0.3f, 0.1f, 1, 16);
    loading->SetArray(TUIIntro::TypeId, &record, 1);
    builder->SetClusterImage(SaveClusterImage({textures.get(), loading.get()}));
    ASSERT_TRUE(builder->Write("intro.data"));
    // The record is now in intro.data and is taken out of the live manager, so the intro that
    // plays below must have come from loading that file.
    loading->SetArray(TUIIntro::TypeId, nullptr, 0);
    WriteMain("menu.data");
    g_Cluster->AddMethods(&recorder);

    // The wrapper is swapped in just for the command and the real manager is put back straight
    // after it, with no ASSERT between them that could leave the global pointing at a dead local.
    TThreadRecordingDevice recording(manager.get());
    g_DeviceManager = &recording;
    const std::vector<std::string> printed = Run("intro.load \"intro.data\" \"menu.data\"");
    g_DeviceManager = manager.get();
    EXPECT_TRUE(printed.empty());

    EXPECT_TRUE(LogHas("TIntroLoading::Initialize(): initialize"));
    EXPECT_EQ(LogLines("TWinThread::Start(): thread 'Loading'").size(), 2u) << "the intro's, then the LOADING screen's";
    EXPECT_EQ(LogLines("TThread::__Stopped(): thread 'Loading'").size(), 2u);
    EXPECT_TRUE(LogHas("TLoadingManager::OnClusterLoad(): uploading video resources done"));
    // The count is compared with the size on disk, which shows that menu.data was read to its last
    // byte whatever length its cluster image has.
    EXPECT_EQ(g_IntroLoading.GetBytesRead(), static_cast<int64_t>(std::filesystem::file_size("menu.data")));
    // Equality with a set of one fails for a call from a second thread and also when no call was
    // recorded, so the check cannot pass on an unused wrapper.
    EXPECT_EQ(recording.Threads(), std::set<std::thread::id>{std::this_thread::get_id()})
        << "only the main thread calls the device";
    EXPECT_EQ(recorder.threads, std::vector<std::thread::id>{std::this_thread::get_id()})
        << "the main repository's cluster arrives once, on the main thread";
    EXPECT_TRUE(manager->IsActive());
    EXPECT_FALSE(g_Loading.IsRunning());
    EXPECT_FALSE(g_IntroLoading.IsRunning());
}

} // namespace
