// The pipeline capture: records, thumbnails, the overlay and its scrolling.
#include "FrameFixture.h"
#include "TestKey.h"
#include "engine/input/TInput.h"
#include "engine/input/TInputManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Runs the capture against two colour targets, a depth target and a shader with textures in slots
// 0 and 3. The gaps are deliberate test data: unused target and texture slots must show up as
// empty names in a record.
class TRenderManagerCaptureTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Intern({"Color", "Normal", "Depth", "Diffuse", "Bump", "gbuffer"});
        // Capture is off unless asked for, and while off a step records nothing and returns 0.
        render->SetCapture(1);
        targets.active[0] = &color;
        targets.active[1] = &normal;
        targets.depthStencil = &depth;
        shader.name = TName("gbuffer");
        shader.aTexture[0] = &diffuse;
        shader.aTexture[3] = &bump;
        shader.SetDefine(TName("DSkin"), TName("1"));
        // Cleared last, so each test compares only the calls it causes itself.
        journal.Clear();
    }

    // The 34 words of a record as names and numbers.
    static std::vector<std::string> Words(const uint32_t* record)
    {
        std::vector<std::string> words;
        // The words before CaptureCounter are name indices, turned back into text here; an empty
        // slot gives an empty string.
        for (int i = 0; i < TRenderManager::CaptureCounter; ++i)
            words.push_back(TName(record[i]).asChar());
        // The rest are counters, read as signed so that a negative difference would print as one.
        for (int i = TRenderManager::CaptureCounter; i < TRenderManager::CaptureWords; ++i)
            words.push_back(std::to_string(static_cast<int32_t>(record[i])));
        return words;
    }

    // Gives each counter its own value, first, first + 1 and so on, so that a swapped pair would
    // be noticed.
    void SetCounters(int32_t first)
    {
        // Walks on from vertices as if the counters were an array, so they must stay adjacent
        // 32-bit integers with vertices first.
        int32_t* counters = &scenes->counters.vertices;
        for (int i = 0; i < TRenderManager::CaptureCounters; ++i)
            counters[i] = first + i;
    }

    TFrameTarget color{journal, "Color"};
    TFrameTarget normal{journal, "Normal"};
    TFrameTarget depth{journal, "Depth"};
    TRecordingTexture diffuse{"Diffuse"};
    TRecordingTexture bump{"Bump"};
    TRecordingShader shader{journal, "gbuffer"};
};

TEST_F(TRenderManagerCaptureTest, ARecordHoldsNamesVariantAndCounterDifferences)
{
    // Each record holds the growth since the step before it. The first has nothing before it and
    // shows 100, 101 and so on; the second shows 130 + i less 100 + i, which is 30 in every
    // counter.
    SetCounters(100);
    EXPECT_EQ(render->__CapturePipelineStep(TName("G-Buffer create (opaque)"), &shader), 1);
    SetCounters(130);
    EXPECT_EQ(render->__CapturePipelineStep(TName("Opaque combine"), &shader), 2);

    std::vector<std::string> first = {"G-Buffer create (opaque)", "Color", "Normal", "", "", "Depth", "gbuffer",
                                      "DSkin=1|", "Diffuse", "", "", "Bump"};
    // The list above ends with Bump, the texture in slot 3; resizing fills the remaining texture
    // slots with empty names up to the first counter.
    first.resize(TRenderManager::CaptureCounter);
    for (int i = 0; i < TRenderManager::CaptureCounters; ++i)
        first.push_back(std::to_string(100 + i));
    EXPECT_EQ(Words(render->GetCaptureRecord(0)), first);

    std::vector<std::string> second = first;
    second[0] = "Opaque combine";
    for (int i = 0; i < TRenderManager::CaptureCounters; ++i)
        second[TRenderManager::CaptureCounter + i] = "30";
    EXPECT_EQ(Words(render->GetCaptureRecord(1)), second);
}

TEST_F(TRenderManagerCaptureTest, ThumbnailsGoIntoTheCaptureTextureRowByRow)
{
    render->__CapturePipelineStep(TName("first"), &shader);
    render->__CapturePipelineStep(TName("second"), &shader);
    // Each bound colour target gets an 80 by 80 cell in the pass's row. The last line matters
    // most: the capture has to bind the step's own targets again, or the drawing that follows
    // would land in the capture texture.
    const Calls pass0 = {"Render pipeline texture.Activate(null)",
                         "Canvas.SetApertureFromRenderTarget",
                         "Canvas.GetTextureShader(Color,0)",
                         "Canvas.DrawImage(0,0,80,80,Color)",
                         "Canvas.GetTextureShader(Normal,0)",
                         "Canvas.DrawImage(80,0,160,80,Normal)",
                         "Canvas.Flush",
                         "Canvas.ResetAperture",
                         "Color.ActivateMultiple(Normal,null,null,Depth)"};
    Calls expected;
    // The texture is created once, on the first step that draws, so this line stands outside the
    // repeated part.
    expected.push_back("RenderTarget.CreateRenderTarget(Render pipeline texture,512,2048,258,0,1,0)");
    expected.insert(expected.end(), pass0.begin(), pass0.end());
    for (std::string call : pass0)
    {
        // The second pass issues the same calls one row lower: (0,0,80,80) becomes (0,80,80,160)
        // and (80,0,160,80) becomes (80,80,160,160).
        for (const char* from : {"(0,0,80,80", "(80,0,160,80"})
        {
            const size_t at = call.find(from);
            if (at != std::string::npos)
                call.replace(at, strlen(from), from[1] == '0' ? "(0,80,80,160" : "(80,80,160,160");
        }
        expected.push_back(call);
    }
    EXPECT_EQ(journal.calls, expected);
}

TEST_F(TRenderManagerCaptureTest, ScrolledOffRowsDrawNoThumbnails)
{
    // With an offset of 1 the first pass would fall on row -1, so it draws nothing and does not
    // even create the texture. The second lands on row 0, at the top.
    render->scrollOffset = 1;
    render->__CapturePipelineStep(TName("first"), &shader);
    EXPECT_TRUE(journal.calls.empty());
    render->__CapturePipelineStep(TName("second"), &shader);
    EXPECT_EQ(journal.Matching("Canvas.DrawImage"),
              (Calls{"Canvas.DrawImage(0,0,80,80,Color)", "Canvas.DrawImage(80,0,160,80,Normal)"}));
}

TEST_F(TRenderManagerCaptureTest, TheSixtyFifthPassIsDroppedAndResetEmptiesTheTable)
{
    // A null shader is accepted. The return value is the number of records held, so it climbs by
    // one a step until the table is full, then stays at the capacity.
    for (int i = 0; i < TRenderManager::CaptureCapacity; ++i)
        EXPECT_EQ(render->__CapturePipelineStep(TName("pass"), nullptr), i + 1);
    EXPECT_EQ(render->__CapturePipelineStep(TName("late"), nullptr), TRenderManager::CaptureCapacity);
    EXPECT_EQ(render->GetCaptureCount(), TRenderManager::CaptureCapacity);

    journal.Clear();
    // Emptying the table also clears the texture, so old thumbnails do not remain beside new
    // records.
    render->ResetCapture();
    EXPECT_EQ(render->GetCaptureCount(), 0);
    EXPECT_EQ(journal.calls,
              (Calls{"Render pipeline texture.Activate(null)", "Device.Clear(1,0,1,0)"}));
    // Step 0 resets it too while the capture is on.
    render->__CapturePipelineStep(TName("pass"), nullptr);
    render->currentStep = 0;
    render->RenderManager();
    EXPECT_EQ(render->GetCaptureCount(), 0);
}

TEST_F(TRenderManagerCaptureTest, OffCapturesNothingAndReleasesTheTexture)
{
    render->__CapturePipelineStep(TName("pass"), &shader);
    journal.Clear();
    render->SetCapture(0);
    // Switching off gives up the reference and nulls the pointer; a step taken afterwards must not
    // touch the texture.
    EXPECT_EQ(journal.calls, Calls{"Render pipeline texture.ReleaseReference"});
    EXPECT_EQ(render->pCaptureTexture, nullptr);
    EXPECT_EQ(render->__CapturePipelineStep(TName("pass"), &shader), 0);
}

TEST_F(TRenderManagerCaptureTest, TheOverlayPrintsEachPassAtItsPlace)
{
    // Counters numbered from 1 show which one each label prints: ver is the first, fac the second,
    // batch the third and rtt the seventh.
    SetCounters(1);
    render->__CapturePipelineStep(TName("Opaque combine"), &shader);
    journal.Clear();
    render->DrawCapture();
    // The texture is drawn unscaled, 600 to 1112 being its 512 width. Text lines are 16 apart, and
    // textures are placed 150 apart by order of use, so the one in slot 3 follows directly at 180
    // with its slot number in front.
    EXPECT_EQ(journal.calls,
              (Calls{"Canvas.GetTextureShader(Render pipeline texture,0)",
                     "Canvas.DrawImage(600,50,1112,2098,Render pipeline texture)",
                     "Canvas.DrawText(10,50,Opaque combine :gbuffer (DSkin=1|))",
                     "Canvas.DrawText(30,66,Color Normal  )",
                     "Canvas.DrawText(1010,66,rtt 7 batch 3 ver 1 fac 2)",
                     "Canvas.DrawText(1010,82,dyn batch 6 ver 4 fac 5)",
                     "Canvas.DrawText(1010,98,VS 8 (const 9) PS 10 (const 11) tex 12)",
                     "Canvas.DrawText(30,82,(0) Diffuse)", "Canvas.DrawText(180,82,(3) Bump)"}));
}

TEST_F(TRenderManagerCaptureTest, RightControlWithUpAndDownScrolls)
{
    // The global manager is swapped for one holding only these three keys and put back at the end,
    // so other tests do not see them.
    TInputManager* previousInput = g_InputManager;
    g_InputManager = TrackedNew<TInputManager>();
    TTestKey control("RCtrl"), up("Up"), down("Down");
    g_InputManager->AddInput(&control);
    g_InputManager->AddInput(&up);
    g_InputManager->AddInput(&down);

    // Down alone must leave the offset at 0; only with the control key held does each DrawCapture
    // move it by one.
    down.flags = TInput::FlagPressed;
    render->DrawCapture();
    EXPECT_EQ(render->scrollOffset, 0);
    control.value = 1.0f;
    render->DrawCapture();
    EXPECT_EQ(render->scrollOffset, 1);
    down.flags = 0;
    up.flags = TInput::FlagPressed;
    render->DrawCapture();
    render->DrawCapture();
    // Two draws with Up take the offset from 1 to -1, so it is not held at 0.
    EXPECT_EQ(render->scrollOffset, -1);

    TrackedDelete(g_InputManager);
    g_InputManager = previousInput;
}

} // namespace
