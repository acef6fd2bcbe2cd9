#pragma once
// TIntroLoading: the start-up slide show around the load of the game's main
// repository. The main thread plays the intro (TIntro) into two GDI bitmaps
// of the window's size and copies the back one to the device's back buffer
// each frame; meanwhile this object's thread reads the main repository's
// file once from start to end, so that its bytes lie in the system's file
// cache when the main thread loads it. The thread makes no device call.

#include "core/system/TThread.h"
#include "core/system/templates/SString.h"
#include "platform/window/Gdi.h"
#include "qgame/loading/TIntro.h"

#include <atomic>
#include <cstdint>
#include <string>

class TIntroLoading : public TThread
{
public:
    TIntroLoading();
    ~TIntroLoading() override;

    // Logs "initialize" and (re)builds the GDI objects; the first time it
    // also prepares the intro from the loading manager's first record.
    void Initialize();
    // One frame: advances the intro by the time since the last frame (at
    // most 0.1 s) and shows it. 1 while the intro plays.
    int Frame();
    // Deletes every GDI object, the pictures too; the next Initialize
    // prepares the intro again.
    void Release();

    // The repository the thread reads; set before it starts.
    void SetRepository(const char* name);
    const char* GetRepository() const { return repository.Text(); }
    // Bytes the thread's last run read.
    int64_t GetBytesRead() const { return bytesRead.load(); }
    TIntro& GetIntro() { return intro; }

    void OnThread() override;

private:
    void _Build();
    void _ReleaseContexts();

    HDC windowContext = nullptr;
    HDC backContext = nullptr;
    HBITMAP backBitmap = nullptr;
    const uint32_t* backPixels = nullptr;
    HDC workContext = nullptr;
    HBITMAP workBitmap = nullptr;
    HDC sourceContext = nullptr;
    int width = 0;
    int height = 0;
    float previousTime = 0.0f;
    SString<128> repository;
    // The file the thread reads, copied on the main thread.
    std::string path;
    TIntro intro;
    bool prepared = false;
    std::atomic<int64_t> bytesRead{0};
};

// The program's intro player.
extern TIntroLoading g_IntroLoading;
