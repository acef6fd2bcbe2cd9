/*
 * Reports the game's start, exit, mean frame rate, crashes and aborts as telemetry packets.
 * StartReporting fills the identity, starts the thread and then requests the start event; Tick, on
 * that thread, samples frame times and sends what requestFlags asks for. StopReporting sends the
 * exit report on its caller's thread and then ends the monitor's thread. eventLock guards the
 * event and stays held while it is sent, whereas the frame-rate sums are used by Tick alone and
 * take no lock.
 */
#include "network/telemetry/TPerformanceMonitor.h"

#include "core/system/Abort.h"
#include "core/system/CoreStartup.h"
#include "core/system/SystemServices.h"
#include "core/system/TName.h"
#include "core/system/TRegistryKey.h"
#include "core/system/TTimer.h"
#include "engine/system/variables/TDeferredVariable.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/variables/TVariableValue.h"
#include "network/telemetry/TelemetryText.h"
#include "platform/faultward/Faultward.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// Atomic because the thread reads it before each sleep while another thread may change it.
std::atomic<int> s_TickMs{TPerformanceMonitor::TickMs};

TDeferredVariable s_DetailLevel("device_detaillevel");

// "track=<phase>.<position>; info='<info>'; comment='<comment>'", at most
// 1,999 characters, made without the allocator.
using TFailureText = TTelemetryText<TTelemetryPacket::MaxTextLength + 1>;

// Without a manager the position reads "track=0.0", so a failure before the manager exists can
// still be reported.
void WriteFailureText(TFailureText& text, const char* info, const char* comment)
{
    const TManagerManager* system = g_ManagerManager;
    text.Append("track=");
    text.AppendDecimal(system ? system->ProgressPhase() : 0);
    text.Append(".");
    text.AppendDecimal(system ? system->ProgressIndex() : 0);
    text.Append("; info='");
    text.Append(info);
    text.Append("'; comment='");
    text.Append(comment);
    text.Append("'");
}

} // namespace

TPerformanceMonitor g_PerformanceMonitor;

TPerformanceMonitor::TPerformanceMonitor()
{
    _SetName("PerformanceMonitor");
}

TPerformanceMonitor::~TPerformanceMonitor()
{
    // The thread uses this class's mutexes and condition variable, which are destroyed before the
    // TThread base, so it has to end here.
    _StopThread();
}

void TPerformanceMonitor::_StopThread()
{
    // The request comes before the wake-up, since the sleeping thread checks it on waking and
    // would otherwise go back to sleep.
    Terminate();
    {
        // Taken once, so that the thread is either waiting (and woken) or
        // has yet to look at the request.
        std::lock_guard<std::mutex> hold(sleepLock);
    }
    sleepWake.notify_all();
    TThread::Stop();
}

void TPerformanceMonitor::SetTickMilliseconds(int milliseconds)
{
    s_TickMs.store(milliseconds);
}

void TPerformanceMonitor::OnThread()
{
    while (!IsStopRequested())
    {
        Tick();
        std::unique_lock<std::mutex> sleeping(sleepLock);
        // The predicate is also tested before sleeping, so a stop requested during the tick ends
        // the loop without another wait.
        sleepWake.wait_for(sleeping, std::chrono::milliseconds(s_TickMs.load()), [this] { return IsStopRequested(); });
    }
}

void TPerformanceMonitor::Tick()
{
    if (const TTimer* timer = g_Timer)
    {
        tickSeconds += TickSeconds;
        // Time is counted in ticks, not measured: 2,400 ticks of 0.25 make 600. A quarter is exact
        // in binary, so the sum gathers no rounding error. Time spent sending is not included.
        if (tickSeconds >= FrameRatePeriodSeconds)
        {
            requestFlags.fetch_or(RequestFrameRate);
            reportNumber = 0;
        }
        frameTimeSum += timer->GetSmoothedTime();
        ++samples;
    }

    // fetch_and returns the flags as they were, so the request is tested and cleared in one step
    // and other bits stay untouched.
    if (requestFlags.fetch_and(~RequestFrameRate) & RequestFrameRate)
    {
        // The rate is the inverse of the mean frame time: a mean of 0.02 gives 50.0. With no
        // samples or a zero mean the guards avoid a division by zero and 0 is reported.
        const double mean = samples > 0 ? frameTimeSum / samples : 0.0;
        SendFrameRateReport(static_cast<float>(mean > 0.0 ? 1.0 / mean : mean));
        tickSeconds = 0.0f;
        frameTimeSum = 0.0;
        samples = 0;
    }

    // The first test spares idle ticks the lock. The second is needed because StopReporting may
    // have sent the start report and put the exit event in its place while this thread waited for
    // the lock; without it the exit report would go out twice.
    if (requestFlags.load() & RequestEvent)
    {
        std::lock_guard<std::mutex> hold(eventLock);
        if (requestFlags.load() & RequestEvent)
        {
            _SendEventReport();
            requestFlags.fetch_and(~RequestEvent);
        }
    }
}

void TPerformanceMonitor::ReadIdentity()
{
    identity.projectName = GetProjectName().name.Value();
    char version[FileVersionSize];
    identity.versionName = TName(__GetFileVersion(version), 1).Value();
    ReadSecurityToken();
}

void TPerformanceMonitor::ReadSecurityToken()
{
    TRegistryKey key;
    if (!key.Open(TRegistryKey::Root(RegistryCurrentUser), RegistryKeyPath, 0))
    {
        identity.securityToken = -2;
        return;
    }
    identity.securityToken = key.GetSecurityToken();
    key.Close();
}

void TPerformanceMonitor::StartReporting()
{
    TSocket::InitSockets();
    // Must precede Start and the two hooks, because the reports read the identity without a lock.
    ReadIdentity();
    // Looked up here, on the main thread, so that the thread only reads it.
    s_DetailLevel._Initialize();
    Start(1024);
    UserCallback = &__ReportCrash;
    _RequestEvent(TTelemetryEvent::KindStart);
    g_TerminationCallback = &__ReportAbort;
}

void TPerformanceMonitor::StopReporting()
{
    {
        // Held through both sends, so if the thread is in the middle of sending the start report,
        // this waits for it and the order start, exit is kept.
        std::lock_guard<std::mutex> hold(eventLock);
        // A start report the thread has not sent yet goes first.
        if (requestFlags.fetch_and(~RequestEvent) & RequestEvent)
            _SendEventReport();
        event = TTelemetryEvent{};
        event.valid = 1;
        event.kind = TTelemetryEvent::KindExit;
        // Sent directly, with RequestEvent left clear, so the thread does not send the same event
        // again.
        _SendEventReport();
    }
    _StopThread();
    TSocket::CleanupSockets();
}

void TPerformanceMonitor::_RequestEvent(int32_t kind)
{
    std::lock_guard<std::mutex> hold(eventLock);
    // The whole event is replaced, so nothing of an earlier one is left in the text or the
    // reserved fields.
    event = TTelemetryEvent{};
    event.valid = 1;
    event.kind = kind;
    requestFlags.fetch_or(RequestEvent);
}

int TPerformanceMonitor::_SendEventReport()
{
    TTelemetryPacket packet;
    packet.WriteEvent(identity, event);
    return SendTelemetryPacket(packet.Bytes(), packet.Size(), TelemetryResolve);
}

int TPerformanceMonitor::SendFrameRateReport(float frameRate)
{
    char text[FrameRateTextSize];
    // Gives for example "fps=50.0; detail=2; id=0"; snprintf cuts at the buffer's size and always
    // terminates.
    snprintf(text, sizeof(text), "fps=%.1f; detail=%d; id=%d", static_cast<double>(frameRate),
             s_DetailLevel.GetValue().ToInt(), reportNumber);
    TTelemetryPacket packet;
    packet.WriteText(TelemetryFrameRate, identity, text);
    return SendTelemetryPacket(packet.Bytes(), packet.Size(), TelemetryResolve);
}

int TPerformanceMonitor::SendFailureReport(const char* info, const char* comment, TTelemetryRoute route)
{
    TFailureText text;
    WriteFailureText(text, info, comment);
    TTelemetryPacket packet;
    packet.WriteText(TelemetryFailure, identity, text.Text());
    return SendTelemetryPacket(packet.Bytes(), packet.Size(), route);
}

void StartPerformanceMonitor()
{
    g_PerformanceMonitor.StartReporting();
}

void StopPerformanceMonitor()
{
    g_PerformanceMonitor.StopReporting();
}

void __ReportCrash(const char* description)
{
    (void)description;
    // Only the kept address is used, since this runs in a signal handler, where a host name lookup
    // is not allowed.
    g_PerformanceMonitor.SendFailureReport("crash", "", TelemetryKeptAddress);
}

void __ReportAbort(const char* message)
{
    g_PerformanceMonitor.SendFailureReport("abort", message ? message : "", TelemetryResolve);
}
