#pragma once
// TUpdateThread: downloads and applies the version the main dialog offers,
// reports the outcome in a box and ends the dialog. It runs once per offer:
// the update-ready flag is set while the dialog offers a version and cleared
// when the thread takes it, so a second start does nothing.

#include "core/system/TThread.h"

#include <atomic>

class TUpdateDialog;

class TUpdateThread : public TThread
{
public:
    // The stack size the dialog asks for; the core raises it to its minimum.
    static constexpr int StackSize = 1024;

    explicit TUpdateThread(TUpdateDialog* dialog);
    ~TUpdateThread() override;

    std::atomic<int32_t> updateReady{0};

    void OnThread() override { Run(); }
    void Run();

    // Waits until a started body has returned.
    void WaitUntilDone();

private:
    TUpdateDialog* dialog;
};
