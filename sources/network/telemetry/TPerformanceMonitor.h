#pragma once
// TPerformanceMonitor: the game's telemetry to the update host (see
// TTelemetryPacket and TelemetrySocket). One global object; its thread,
// started by StartPerformanceMonitor, sends the start report and, after
// every 2,400 ticks of 250 ms during which the game timer existed, the frame
// rate. StopPerformanceMonitor sends the exit report on its caller's thread
// and stops the thread. Crash and abort reports are sent by the thread that
// crashed or aborted. A report that cannot reach the host is dropped without
// a trace: the update host defaults to one that never resolves.
//
// The event (start, then exit) passes between the main thread and the thread
// under a lock, and the start report always goes out before the exit
// report. The crash report runs inside the crash reporter's signal handler:
// it builds its packet in a fixed buffer and sends only to the address the
// latest report resolved, and nothing while there has been none.

#include "core/system/TThread.h"
#include "network/telemetry/TTelemetryPacket.h"
#include "network/telemetry/TelemetrySocket.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class TPerformanceMonitor : public TThread
{
public:
    enum : int32_t
    {
        RequestFrameRate = 2,
        RequestEvent = 4,
    };
    static constexpr int TickMs = 250;
    static constexpr float TickSeconds = 0.25f;
    static constexpr float FrameRatePeriodSeconds = 600.0f;
    static constexpr int FrameRateTextSize = 200;
    static constexpr const char* RegistryKeyPath = "Software\\Brenmarsh\\AutoUpdate";

    TPerformanceMonitor();
    ~TPerformanceMonitor() override;

    // Ticks until asked to stop, sleeping between ticks.
    void OnThread() override;
    // One pass of the thread's body, without its sleep: samples the game
    // timer's frame time while it exists and sends what is requested.
    void Tick();

    // The identity (project name, version name, security token), the
    // thread, the crash and abort hooks and the start report's request.
    void StartReporting();
    // The exit report, sent before this returns, then the thread's end.
    void StopReporting();

    // The project's and version's names, and ReadSecurityToken.
    void ReadIdentity();
    void ReadSecurityToken();

    // Each sends one report; the result is a TTelemetrySendResult.
    int SendFrameRateReport(float frameRate);
    int SendFailureReport(const char* info, const char* comment, TTelemetryRoute route);

    const TTelemetryIdentity& Identity() const { return identity; }
    int32_t RequestFlags() const { return requestFlags.load(); }

    // The thread's sleep between ticks; tests shorten it.
    static void SetTickMilliseconds(int milliseconds);

private:
    // The event as it stands; the caller holds eventLock.
    int _SendEventReport();
    // The event is set and its report requested under eventLock.
    void _RequestEvent(int32_t kind);
    // Asks the thread to end, wakes it from its sleep and waits for it.
    void _StopThread();

    TTelemetryIdentity identity;
    std::atomic<int32_t> requestFlags{0};
    int32_t reportNumber = 0;
    TTelemetryEvent event;
    std::mutex eventLock;
    // The sleep between ticks ends early when the thread is asked to stop,
    // so that the program's end does not wait for it.
    std::mutex sleepLock;
    std::condition_variable sleepWake;

    // The thread's frame-rate cycle.
    float tickSeconds = 0.0f;
    double frameTimeSum = 0.0;
    int32_t samples = 0;
};

extern TPerformanceMonitor g_PerformanceMonitor;

// Called by the program's entry right after the crash reporter starts, and
// after the start-up script has ended, before the core ends.
void StartPerformanceMonitor();
void StopPerformanceMonitor();

// The crash reporter's callback; the description is not reported.
void __ReportCrash(const char* description);
// The core's termination hook: the abort report with the message.
void __ReportAbort(const char* message);
