// The performance table and the render statistics: managers busy and idle
// on the test's clock, worker times summed per processor, the totals and
// the device's memory lines.
#include "DebugFixture.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/system/managers/TManagerManager.h"

#include <cstdio>
#include <string>

namespace {

// Checks the text of the performance table, the device memory lines and the render statistics. The
// fixture registers idle managers with the system and turns the table on; a test then writes
// timings into those managers or into the loop statistics, moves the test clock, runs Frame and
// searches the canvas for the resulting strings, positions and colours. Tests that need a device
// or scene manager swap the global for a local object and put the old one back right after
// drawing.
class TTimedManager : public TManager
{
};

class DebugPerformanceTest : public DebugManagerTest
{
protected:
    void SetUp() override
    {
        DebugManagerTest::SetUp();
        // The names given here are the ones the tests look for in the table. Timings are left
        // alone, so a manager gets a row only once a test makes it busy.
        system->RegisterManager("Alpha", "Alpha", &alphaGlobal, &alpha);
        system->RegisterManager("Beta", "Beta", &betaGlobal, &beta);
        system->RegisterManager("Gamma", "Gamma", &gammaGlobal, &gamma);
        Set(TDebugSwitch::InfoPerformance, 1);
    }

    // The y of the row that names the manager; -1 when it has none.
    float RowOf(const char* name) const
    {
        const TDebugCall* call = canvas.FindText(name);
        // Text counts as a row's name only in the column at x 10; the same word elsewhere gives
        // -1.
        return call && call->x == 10.0f ? call->y : -1.0f;
    }

    TTimedManager alpha;
    TTimedManager beta;
    TTimedManager gamma;
    TManager* alphaGlobal = nullptr;
    TManager* betaGlobal = nullptr;
    TManager* gammaGlobal = nullptr;
};

TEST_F(DebugPerformanceTest, AManagerThatWentIdleStaysInRedForTenSeconds)
{
    // Alpha is the one busy manager, so it takes the first row at y 85 and Beta has none.
    alpha.lastUpdateTime = 1.5f;
    Frame();
    const TDebugCall* busy = canvas.FindText("Alpha");
    ASSERT_NE(busy, nullptr);
    EXPECT_EQ(busy->color, TDebugCanvas::White);
    EXPECT_EQ(busy->y, 85.0f);
    EXPECT_NE(canvas.FindText("1.50ms"), nullptr);
    EXPECT_EQ(RowOf("Beta"), -1.0f);

    alpha.lastUpdateTime = 0.0f;
    // 9.9 s after the last busy frame the row is still there, now red and without its time.
    Advance(9.9);
    Frame();
    const TDebugCall* idle = canvas.FindText("Alpha");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->color, TDebugCanvas::Red);
    EXPECT_EQ(canvas.FindText("1.50ms"), nullptr);

    // 9.9 + 0.2 = 10.1 s passes the ten-second limit, so the row goes.
    Advance(0.2);
    Frame();
    EXPECT_EQ(canvas.FindText("Alpha"), nullptr);
}

TEST_F(DebugPerformanceTest, WorkerTimesAreSummedPerProcessorWithTheBusiestInRed)
{
    // Alpha and Gamma share processor 0: 2.0 + 1.5 = 3.50 ms. Beta is alone on processor 1 with
    // 3.00 ms. Beta has the longest single time, yet processor 0 is drawn in red, because the sums
    // are compared.
    alpha.workerPreference = 1;
    alpha.workerIndex = 0;
    alpha.lastThreadedTime = 2.0f;
    beta.workerPreference = 2;
    beta.workerIndex = 1;
    beta.lastThreadedTime = 3.0f;
    gamma.workerPreference = 1;
    gamma.workerIndex = 0;
    gamma.lastThreadedTime = 1.5f;
    Frame();
    // Three rows: the sums start two rows below them, the total one below.
    const TDebugCall* first = canvas.FindText("3.50ms (CPU 0)");
    const TDebugCall* second = canvas.FindText("3.00ms (CPU 1)");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->color, TDebugCanvas::Red);
    EXPECT_EQ(second->color, TDebugCanvas::Blue);
    EXPECT_EQ(first->x, 480.0f);
    // The sums stand at y 155 and 170, and the total above them at 75 + 60 = 135.
    EXPECT_EQ(first->y, 80.0f + 15.0f * 5);
    EXPECT_EQ(second->y, 80.0f + 15.0f * 6);
    EXPECT_NE(canvas.FindText("2.00ms (CPU0 i0)"), nullptr);
    const TDebugCall* total = canvas.FindText("Total");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->y, 75.0f + 15.0f * 4);
    // 2.0 + 3.0 + 1.5, in the same column as the worker times and on the line of the "Total"
    // label.
    const TDebugCall* threadTotal = canvas.FindText("6.50ms");
    ASSERT_NE(threadTotal, nullptr);
    EXPECT_EQ(threadTotal->x, 480.0f);
    EXPECT_EQ(threadTotal->y, total->y);
}

TEST_F(DebugPerformanceTest, AProcessorPastTheSixteenthIsNotSummed)
{
    alpha.workerPreference = 1;
    // Index 20 is past the range that is summed. The manager's own row must still show its time.
    alpha.workerIndex = 20;
    alpha.lastThreadedTime = 2.0f;
    Frame();
    EXPECT_NE(canvas.FindText("2.00ms (CPU20 i20)"), nullptr);
    for (const TDebugCall& call : canvas.Of("Text"))
        EXPECT_EQ(call.text.find("(CPU "), std::string::npos) << call.text;
}

// At 2, 10 and 60 frames a second on the test's clock, the frame rate in
// the corner reads what the performance title reads from the main loop's
// timings of the same frames; slower than the timer's largest step too.
TEST_F(DebugPerformanceTest, TheFrameRateAgreesWithThePerformanceTitle)
{
    Set(TDebugSwitch::InfoFps, 1);
    for (const float rate : {2.0f, 10.0f, 60.0f})
    {
        const float frameMs = 1000.0f / rate;
        TManagerLoopStatistics& loop = system->loopStatistics;
        // The five shares add up to 1, so the timings sum to exactly one frame: at 10 frames a
        // second, 5 + 30 + 45 + 15 + 5 = 100 ms.
        loop.messagesTime = 0.05f * frameMs;
        loop.updateTime = 0.3f * frameMs;
        loop.renderTime = 0.45f * frameMs;
        loop.presentTime = 0.15f * frameMs;
        loop.presentFlushTime = 0.05f * frameMs;
        // One frame more than FrameRateFrames runs at each rate, so frames of the previous rate no
        // longer weigh on the average.
        for (int i = 0; i <= TDebugManager::FrameRateFrames; ++i)
        {
            Advance(1.0 / rate);
            timer->Update();
            Frame();
        }
        // -1 marks a text that was not found, which then fails the comparisons below.
        float corner = -1.0f;
        float title = -1.0f;
        for (const TDebugCall& call : canvas.Of("Text"))
        {
            float value = 0.0f;
            if (sscanf(call.text.c_str(), "fps %f", &value) == 1)
                corner = value;
            // The title has its timings in brackets before the rate, so the number is read from
            // just after the last ") ". The prefix is matched as it is drawn, spelling included.
            const size_t at = call.text.rfind(") ");
            if (call.text.rfind("Sytem perf info", 0) == 0 && at != std::string::npos &&
                sscanf(call.text.c_str() + at + 2, "%f fps", &value) == 1)
                title = value;
        }
        // The tolerances follow the printed precision: two decimals in the title, one in the
        // corner.
        EXPECT_NEAR(title, rate, 0.01f) << rate;
        EXPECT_NEAR(corner, title, 0.05f) << rate;
    }
}

TEST_F(DebugPerformanceTest, TheMemoryLinesStandFromFiveHundredToSixHundredEighty)
{
    TDebugDevice device;
    TDeviceManager* previous = g_DeviceManager;
    g_DeviceManager = &device;
    // The sizes are in bytes and 1048576 of them make one MB. The 1 MB of backBuffers is shown on
    // the "systemframebuffer" line, not on "backbuffer".
    device.memory.textures = 2 * 1048576;
    device.memory.backBuffers = 1048576;
    device.memory.indexBuffers = 1048576 / 2;
    Frame();
    // Restored before the checks, since a failing ASSERT returns at once and would leave the
    // global pointing at the local device.
    g_DeviceManager = previous;
    const struct
    {
        const char* text;
        float y;
        uint32_t color;
    } lines[] = {
        {"systemframebuffer memory  1.00MB", 500, TDebugCanvas::White},
        {"systembackbuffer memory  0.00MB", 515, TDebugCanvas::White},
        {"texture memory  2.00MB", 530, TDebugCanvas::Blue},
        {"cubetexture memory  0.00MB", 545, TDebugCanvas::Blue},
        {"volumetexture memory  0.00MB", 560, TDebugCanvas::Blue},
        {"backbuffer memory  0.00MB", 575, TDebugCanvas::White},
        {"rendertarget memory  0.00MB", 590, TDebugCanvas::White},
        {"vertexbuffer memory  0.00MB", 605, TDebugCanvas::Blue},
        {"indexbuffer memory  0.50MB", 620, TDebugCanvas::Blue},
        {"video memory (shared) 2.50MB", 635, TDebugCanvas::Blue},
        {"total video memory  3.50MB", 650, TDebugCanvas::White},
    };
    for (const auto& line : lines)
    {
        const TDebugCall* call = canvas.FindText(line.text);
        ASSERT_NE(call, nullptr) << line.text;
        EXPECT_EQ(call->x, 10.0f);
        EXPECT_EQ(call->y, line.y) << line.text;
        EXPECT_EQ(call->color, line.color) << line.text;
    }
    bool mainMemory = false;
    for (const TDebugCall& call : canvas.Of("Text"))
        if (call.text.rfind("main memory  ", 0) == 0)
        {
            // The figure itself is not compared, just the presence of the line and its place at y
            // 680.
            mainMemory = true;
            EXPECT_EQ(call.y, 680.0f);
        }
    EXPECT_TRUE(mainMemory);
}

TEST_F(DebugPerformanceTest, TheTitleSumsTheFiveFrameTimings)
{
    TManagerLoopStatistics& loop = system->loopStatistics;
    loop.messagesTime = 1.0f;
    loop.updateTime = 4.0f;
    loop.renderTime = 3.0f;
    loop.presentTime = 1.5f;
    loop.presentFlushTime = 0.5f;
    Frame();
    // 1 + 4 + 3 + 1.5 + 0.5 = 10 ms, and 1000 / 10 gives 100 fps. The letters s, u, r, p and f
    // follow the order of the assignments above.
    const TDebugCall* title =
        canvas.FindText("Sytem perf info 10.00 ms (s1.00 u4.00 r3.00 p1.50 f0.50) 100.00 fps");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->x, 340.0f);
    EXPECT_EQ(title->y, 55.0f);
    EXPECT_EQ(title->color, TDebugCanvas::White);
}

TEST_F(DebugManagerTest, RenderStatisticsReadTheFrameCounters)
{
    TRenderSceneManager scenes;
    TRenderSceneManager* previous = g_RenderSceneManager;
    g_RenderSceneManager = &scenes;
    TManagerStatistics& s = scenes.frameCounters;
    // Cleared first, so that the counters not set below are zero.
    s = {};
    s.renderTargetChanges = 3;
    s.batches = 40;
    s.vertices = 12500;
    s.faces = 2000;
    s.textureChanges = 9;
    s.dynamicBatches = 2;
    s.dynamicVertices = 600;
    s.dynamicFaces = 200;
    s.vertexShaderChanges = 5;
    s.vertexShaderConstantSets = 6;
    s.pixelShaderChanges = 7;
    s.pixelShaderConstantSets = 8;
    Set(TDebugSwitch::InfoRender, 1);
    Frame();
    g_RenderSceneManager = previous;
    // Vertices and faces are shown in thousands with one decimal: 12500 reads 12.5, and the 200
    // dynamic faces read 0.2.
    const TDebugCall* first = canvas.FindText("RTT 3 Batches 40 v 12.5 f 2.0 tx 9");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->x, 50.0f);
    EXPECT_EQ(first->y, 10.0f);
    const TDebugCall* dynamic = canvas.FindText("dyn batches 2 v 0.6 f 0.2");
    ASSERT_NE(dynamic, nullptr);
    EXPECT_EQ(dynamic->y, 30.0f);
    // Each pair is shader changes before the slash and constant sets after it.
    const TDebugCall* shaders = canvas.FindText("vs 5/6 ps 7/8");
    ASSERT_NE(shaders, nullptr);
    EXPECT_EQ(shaders->y, 50.0f);
}

} // namespace
