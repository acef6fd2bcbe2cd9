#pragma once
// TUpdateListener: how the update client, the answer reader and the update
// steps report to the user. One global pointer names the current listener;
// while it is null nothing is reported. Calls arrive on the thread that does
// the work.

// Progress stages of OnProgress.
enum TUpdateStage
{
    UpdateStageDownloading = 0,
    UpdateStageDecompressing = 1,
    UpdateStageUpdatingData = 2,
    UpdateStageCompressing = 3,
    UpdateStageBackingUp = 4,
    UpdateStageRestoring = 5,
    UpdateStageFinalizing = 6,
};

class TUpdateListener
{
public:
    virtual ~TUpdateListener() = default;
    // The file the update works on now.
    virtual void OnFile(const char* text) = 0;
    // A TUpdateResult code with an optional detail text (null for none).
    virtual void OnStatus(int code, const char* text) = 0;
    // A stage and a percentage.
    virtual void OnProgress(int stage, float percent) = 0;
};

extern TUpdateListener* g_UpdateListener;

// The calls above, made only when a listener is set.
void __ReportFile(const char* text);
void __ReportStatus(int code, const char* text = nullptr);
void __ReportProgress(int stage, float percent);
