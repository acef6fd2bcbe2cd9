// The text overlays of timings and counters: frame rate, render statistics
// and the performance table.
#include "core/system/TTimer.h"
#include "core/system/TrackedMemory.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "qgame/debug/DebugText.h"
#include "qgame/debug/TDebugManager.h"

#include <cstdarg>
#include <cstdio>

namespace {

using namespace DebugColor;

// A manager whose update, thread or render time reaches this counts as busy in DrawPerformance: it
// gets a white row with figures, and its row stays for a while after it goes idle.
constexpr float BusyTime = 0.01f;
// Lies just under BusyTime and decides per column: a manager busy through an update of 0.02 with a
// render of 0.004 leaves its render column blank.
constexpr float ShownTime = 0.009f;

// The attribute lets the compiler check the arguments from the fifth on against the format, the
// fourth. It needs this separate declaration because GCC does not accept it in this place on a
// definition.
void DrawLine(float x, float y, const TColor& color, const char* format, ...) __attribute__((format(printf, 4, 5)));

// Text past 511 characters is cut off, not written past the buffer. The canvas is used without a
// test, so it must exist before an overlay is drawn.
void DrawLine(float x, float y, const TColor& color, const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    g_CanvasManager->DrawText(x, y, color, text, 0);
}

// Shader constant sets are not looked at: a manager that counted nothing else gets no render
// statistics in its row.
bool DrewAnything(const TManagerStatistics& s)
{
    return s.renderTargetChanges || s.batches || s.dynamicBatches || s.faces || s.dynamicFaces || s.vertices ||
           s.dynamicVertices || s.textureChanges || s.vertexShaderChanges || s.pixelShaderChanges;
}

void DrawMemory()
{
    if (!g_DeviceManager)
        return;
    const TDeviceMemory* memory = g_DeviceManager->GetDeviceInterface();
    if (!memory)
        return;
    // The video flag picks the blue colour and adds the line to the shared sum. The format is
    // chosen at run time, so the compiler cannot check it: each one must hold exactly one
    // floating-point conversion.
    struct TLine
    {
        const char* format;
        uint32_t bytes;
        bool video;
    };
    const TLine lines[] = {
        {"systemframebuffer memory  %.2fMB", memory->backBuffers, false},
        {"systembackbuffer memory  %.2fMB", memory->depthStencil, false},
        {"texture memory  %.2fMB", memory->textures, true},
        {"cubetexture memory  %.2fMB", memory->cubeTextures, true},
        {"volumetexture memory  %.2fMB", memory->volumeTextures, true},
        {"backbuffer memory  %.2fMB", memory->depthTargets, false},
        {"rendertarget memory  %.2fMB", memory->dynamicTexturesAndColorTargets, false},
        {"vertexbuffer memory  %.2fMB", memory->vertexBuffers, true},
        {"indexbuffer memory  %.2fMB", memory->indexBuffers, true},
    };
    // Summed as double because nine 32-bit byte counts together can pass 4 GB, where a 32-bit sum
    // would wrap.
    double shared = 0.0;
    double total = 0.0;
    float y = 500.0f;
    for (const TLine& line : lines)
    {
        DrawLine(10.0f, y, line.video ? Blue : White, line.format, line.bytes / Megabyte);
        total += line.bytes;
        if (line.video)
            shared += line.bytes;
        y += 15.0f;
    }
    DrawLine(10.0f, 635.0f, Blue, "video memory (shared) %.2fMB", shared / Megabyte);
    DrawLine(10.0f, 650.0f, White, "total video memory  %.2fMB", total / Megabyte);
    // The heap counters are not part of the totals above. This line too is missing when there is
    // no device, since the early returns leave the whole function.
    const TTrackedMemoryCounters heap = GetTrackedMemoryCounters();
    DrawLine(10.0f, 680.0f, White, "main memory  %.2fMB (alloc %d, delete %d)", heap.bytesInUse / Megabyte,
             static_cast<int>(heap.allocations), static_cast<int>(heap.releases));
}

} // namespace

// Takes the time between two calls as one frame, so it has to run once a frame. A negative
// lastFrameAt means there is no earlier call to measure from, and the first call just stores its
// time.
void TDebugManager::_MeasureFrame()
{
    const double now = g_Timer ? g_Timer->GetTime() : 0.0;
    if (lastFrameAt >= 0.0)
    {
        // The array is a ring: once FrameRateFrames intervals are stored, the next one replaces
        // the oldest.
        aFrameInterval[frameIntervals % FrameRateFrames] = now - lastFrameAt;
        ++frameIntervals;
    }
    lastFrameAt = now;
}

void TDebugManager::DrawFrameRate()
{
    g_CanvasManager->SetFont(TName("Trebuchet ms"), 18.0f);
    // The mean of the intervals measured, not the timer's smoothed time:
    // that one is clamped and read 5 frames a second for anything slower.
    const int count = frameIntervals < FrameRateFrames ? frameIntervals : FrameRateFrames;
    // Dividing the count by the summed time weighs long frames properly: intervals of 0.02, 0.02
    // and 0.06 give 3 / 0.1 = 30 fps, where the mean of the three rates would claim about 39. With
    // no interval yet, or no timer, the sum is 0 and 0.0 is shown.
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += aFrameInterval[i];
    const float fps = sum > 0.0 ? static_cast<float>(count / sum) : 0.0f;
    const float width = g_CanvasManager->GetApertureWidth();
    // Two black copies, shifted to the left and right and one unit up, form an outline. The white
    // text has to come last to lie on top of them.
    DrawLine(width - 91.0f, 1.0f, Black, "fps %.1f", fps);
    DrawLine(width - 88.0f, 1.0f, Black, "fps %.1f", fps);
    DrawLine(width - 90.0f, 2.0f, White, "fps %.1f", fps);
    // Puts the font back so that text drawn afterwards does not inherit the large one.
    g_CanvasManager->SetDefaultFont();
}

// The scene counters and the worker times are independent: without a scene manager the times are
// still drawn.
void TDebugManager::DrawRenderStatistics()
{
    if (g_RenderSceneManager)
    {
        const TManagerStatistics& s = g_RenderSceneManager->frameCounters;
        // Vertices and faces are printed in thousands, so 12345 vertices read as 12.3.
        DrawLine(50.0f, 10.0f, White, "RTT %d Batches %d v %.1f f %.1f tx %d", s.renderTargetChanges, s.batches,
                 s.vertices / 1000.0, s.faces / 1000.0, s.textureChanges);
        DrawLine(50.0f, 30.0f, White, "dyn batches %d v %.1f f %.1f", s.dynamicBatches, s.dynamicVertices / 1000.0,
                 s.dynamicFaces / 1000.0);
        DrawLine(50.0f, 50.0f, White, "vs %d/%d ps %d/%d", s.vertexShaderChanges, s.vertexShaderConstantSets,
                 s.pixelShaderChanges, s.pixelShaderConstantSets);
    }
    if (!g_ManagerManager)
        return;
    TManagerManager& system = *g_ManagerManager;
    const int workers = system.WorkerCount();
    // Adds up the work of the workers even where they ran side by side: an update of 6 ms and two
    // workers of 4 ms each print 14.0ms, which is not elapsed time.
    double threadTime = 0.0;
    for (int i = 0; i < workers; ++i)
        threadTime += system.Worker(i).lastRunTime;
    DrawLine(500.0f, 10.0f, White, "update time %.1fms + thread time %.1fms = %.1fms", double(system.updateTime),
             threadTime, system.updateTime + threadTime);
    // With a single worker the list would merely repeat the thread time above.
    if (workers <= 1)
        return;
    for (int i = 0; i < workers; ++i)
        DrawLine(520.0f, 25.0f + 15.0f * i, White, "cpu%d  %.1fms", i, double(system.Worker(i).lastRunTime));
}

// Draws the rows first, because the processor list and the totals are placed by the number of rows
// shown and use the sums gathered on the way.
void TDebugManager::DrawPerformance()
{
    if (!g_ManagerManager)
        return;
    const TManagerLoopStatistics& loop = g_ManagerManager->loopStatistics;
    // The loop times are in milliseconds, hence 1000 / total for the rate: 16 ms gives 62.50 fps.
    const float total =
        loop.messagesTime + loop.updateTime + loop.renderTime + loop.presentTime + loop.presentFlushTime;
    __DrawOutlinedText(340.0f, 55.0f, White, "Sytem perf info %.2f ms (s%.2f u%.2f r%.2f p%.2f f%.2f) %.2f fps",
                       double(total), double(loop.messagesTime), double(loop.updateTime), double(loop.renderTime),
                       double(loop.presentTime), double(loop.presentFlushTime),
                       total > 0.0f ? 1000.0 / total : 0.0);
    __DrawOutlinedText(10.0f, 70.0f, White, "manager");
    __DrawOutlinedText(280.0f, 70.0f, White, "update");
    __DrawOutlinedText(340.0f, 70.0f, White, "render");
    __DrawOutlinedText(400.0f, 70.0f, White, "thread update");
    __DrawOutlinedText(620.0f, 70.0f, White, "render stats");

    const double now = g_Timer ? g_Timer->GetTime() : 0.0;
    const TManagerManager::TRegistry& registry = g_ManagerManager->Registry();
    double cpuSum[CpuSums] = {};
    double updateSum = 0.0;
    double renderSum = 0.0;
    double threadSum = 0.0;
    int shown = 0;
    // aLingerUntil is indexed by registry position, so managers from MaxManagers on get no row and
    // are missing from the sums.
    for (int i = 0; i < registry.Count() && i < MaxManagers; ++i)
    {
        TManager* manager = registry[i].value;
        const float update = manager->lastUpdateTime;
        const float render = manager->frameRenderTime;
        const float threaded = manager->lastThreadedTime;
        const bool busy = update >= BusyTime || threaded >= BusyTime || render >= BusyTime;
        // Each busy frame pushes the deadline on. An idle manager keeps a red row until the
        // deadline passes, which stops rows from flickering in and out around the threshold.
        if (busy)
            aLingerUntil[i] = now + PerformanceLinger;
        else if (now >= aLingerUntil[i])
            continue;
        // The row number advances just for managers that are drawn, so the table has no gaps: the
        // third row shown is at 115.
        const float y = 85.0f + 15.0f * shown++;
        DrawLine(10.0f, y, busy ? White : Red, "%s", manager->GetName().asChar());
        // A lingering row has a name and no figures, and its times are left out of the sums.
        if (!busy)
            continue;
        updateSum += update;
        renderSum += render;
        if (update > ShownTime)
            DrawLine(280.0f, y, White, "%.2fms", double(update));
        if (render > ShownTime)
            DrawLine(340.0f, y, White, "%.2fms", double(render));
        // A preference of 0 leaves out the thread column and its sums, though the threaded time
        // still counted towards being busy above.
        if (manager->workerPreference != 0)
        {
            const int cpu = manager->workerIndex;
            __DrawOutlinedText(400.0f, y, White, "%.2fms (CPU%d i%d)", double(threaded), cpu,
                               static_cast<int>(manager->workerIndex));
            threadSum += threaded;
            // Workers are pinned to the processor of their index; a
            // processor past the table is not summed.
            if (cpu >= 0 && cpu < CpuSums)
                cpuSum[cpu] += threaded;
        }
        if (manager->statistics && DrewAnything(*manager->statistics))
        {
            const TManagerStatistics& s = *manager->statistics;
            __DrawOutlinedText(620.0f, y, White, "rt%d b%d f%d v%d tx%d vs%d ps%d", s.renderTargetChanges,
                               s.batches + s.dynamicBatches, s.faces + s.dynamicFaces, s.vertices + s.dynamicVertices,
                               s.textureChanges, s.vertexShaderChanges, s.pixelShaderChanges);
        }
    }

    // Stays -1 if no processor has time. On a tie the lower index wins: sums of 0, 3, 5, 5 pick
    // processor 2.
    int busiest = -1;
    for (int cpu = 0; cpu < CpuSums; ++cpu)
        if (cpuSum[cpu] > 0.0 && (busiest < 0 || cpuSum[cpu] > cpuSum[busiest]))
            busiest = cpu;
    // Starts below the totals row: with 4 rows shown the last is at 130, the totals at 150 and
    // this list at 170.
    float y = 80.0f + 15.0f * (shown + 2);
    for (int cpu = 0; cpu < CpuSums; ++cpu)
    {
        // The exact comparison works because a sum that nothing was added to is still exactly 0.0.
        if (cpuSum[cpu] == 0.0)
            continue;
        __DrawOutlinedText(480.0f, y, cpu == busiest ? Red : Blue, "%.2fms (CPU %d)", cpuSum[cpu], cpu);
        y += 15.0f;
    }
    const float totalY = 75.0f + 15.0f * (shown + 1);
    DrawLine(10.0f, totalY, White, "Total");
    DrawLine(280.0f, totalY, White, "%.2fms", updateSum);
    DrawLine(340.0f, totalY, White, "%.2fms", renderSum);
    // Includes thread time from processors past the table, so it can exceed the sum of the list
    // below.
    DrawLine(480.0f, totalY, White, "%.2fms", threadSum);
    DrawMemory();
}
