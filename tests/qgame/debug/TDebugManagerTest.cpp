// The debug manager's frame, its text helpers, the render switches it owns
// and the small overlays, on the recording canvas.
#include "DebugFixture.h"
#include "engine/render/renderers/TRenderTarget.h"
#include "engine/render/materials/TShader.h"
#include "engine/render/materials/TShaderManager.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "qgame/debug/DebugText.h"

namespace {

// Drives the debug manager's frame and checks the calls left on the recording canvas, along with
// the state that the switches change in the renderer, the shaders and the network statistics. A
// test turns a switch on with Set, runs Frame and reads the canvas; the wireframe and capture
// switches act at once, without a frame. The shader classes record defines and serve the G-buffer
// shader by name, and DebugFrameTest installs them in the global shader manager for the length of
// a test.
class TWireframeShader : public TShader
{
public:
    // Setting is logged as "name=value" and removing as "-name" in one shared list, so a test can
    // check their order as well.
    void SetDefine(TName name, TName value) override { defines.push_back(std::string(name.asChar()) + "=" + value.asChar()); }
    void RemoveDefine(TName name) override { defines.push_back(std::string("-") + name.asChar()); }
    std::vector<std::string> defines;
};

class TWireframeShaderManager : public TShaderManager
{
public:
    // Gives null for other names, and for the G-buffer name too until a test fills in shader.
    TShader* FindShader(TName name) override { return name == TName("deferredrendering_gbuffer") ? shader : nullptr; }
    TShader* shader = nullptr;
};

class DebugFrameTest : public DebugManagerTest
{
protected:
    void SetUp() override
    {
        DebugManagerTest::SetUp();
        // The global is saved here and put back in TearDown before the base class cleans up, so it
        // does not keep pointing into a destroyed fixture.
        previousShaders = g_ShaderManager;
        g_ShaderManager = &shaders;
    }
    void TearDown() override
    {
        g_ShaderManager = previousShaders;
        DebugManagerTest::TearDown();
    }

    TWireframeShader shader;
    TWireframeShaderManager shaders;
    TShaderManager* previousShaders = nullptr;
};

TEST(DebugTextTest, ByteSizesReadInBytesKilobytesAndMegabytes)
{
    // The unit changes at 10000 and at 10000000 bytes, while the divisors are 1024 and 1048576. So
    // 10000 / 1024 reads "9.8 kb", 9999999 is still in kilobytes, and 10000000 / 1048576 reads
    // "9.54 Mb".
    const struct
    {
        double bytes;
        const char* text;
    } cases[] = {
        {0.0, "0 b"},          {9999.0, "9999 b"},        {10000.0, "9.8 kb"},
        {9999999.0, "9765.6 kb"}, {10000000.0, "9.54 Mb"}, {1048576.0 * 300, "300.00 Mb"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(__ByteSizeText(c.bytes), c.text) << c.bytes;
}

TEST_F(DebugManagerTest, OutlinedTextIsFourBlackCopiesAroundTheColouredOne)
{
    __DrawOutlinedText(100.0f, 50.0f, DebugColor::Red, "x%d", 7);
    ASSERT_EQ(canvas.calls.size(), 5u);
    // Two pixels left, right, above and below, then the text's own place. The coloured copy must
    // come last or the black ones would cover it.
    const float expected[5][2] = {{98, 50}, {102, 50}, {100, 48}, {100, 52}, {100, 50}};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(canvas.calls[i].text, "x7");
        EXPECT_EQ(canvas.calls[i].x, expected[i][0]) << i;
        EXPECT_EQ(canvas.calls[i].y, expected[i][1]) << i;
        EXPECT_EQ(canvas.calls[i].color, i < 4 ? TDebugCanvas::Black : TDebugCanvas::Red) << i;
    }
}

TEST_F(DebugManagerTest, FrameRateStandsTopRightInItsFontOutlinedInBlack)
{
    // Frames of 0.02 s run before the switch goes on, so the averaged rate has settled at 1 / 0.02
    // = 50.0 when it is drawn.
    for (int i = 0; i < TTimer::SmoothingFrames + 1; ++i)
    {
        Advance(0.02);
        timer->Update();
        manager->RenderManager();
    }
    Set(TDebugSwitch::InfoFps, 1);
    Advance(0.02);
    Frame();
    const std::vector<TDebugCall> texts = canvas.Of("Text");
    ASSERT_EQ(texts.size(), 3u);
    // This outline has two black copies, at (-1, -1) and (+2, -1) from the white text at (1190,
    // 2), unlike the four of __DrawOutlinedText.
    const float expected[3][2] = {{1189, 1}, {1192, 1}, {1190, 2}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(texts[i].text, "fps 50.0");
        EXPECT_EQ(texts[i].font, "Trebuchet ms 18");
        EXPECT_EQ(texts[i].x, expected[i][0]);
        EXPECT_EQ(texts[i].y, expected[i][1]);
        EXPECT_EQ(texts[i].color, i < 2 ? TDebugCanvas::Black : TDebugCanvas::White);
    }
    // The overlay's font must not leak into later drawing, and the frame has to end with a flush.
    EXPECT_EQ(canvas.font, "default");
    EXPECT_EQ(canvas.calls.back().kind, "Flush");
}

TEST_F(DebugManagerTest, AFloatSwitchCountsWhenItsTruncatedValueIsNotZero)
{
    // 0.5 truncates to 0 and counts as off, while 1.5 truncates to 1 and draws the text with its
    // two outline copies.
    GetDebugSwitch(TDebugSwitch::InfoFps).SetFloat(0.5f);
    Frame();
    EXPECT_TRUE(canvas.Of("Text").empty());
    GetDebugSwitch(TDebugSwitch::InfoFps).SetFloat(1.5f);
    Frame();
    EXPECT_EQ(canvas.Of("Text").size(), 3u);
}

TEST_F(DebugManagerTest, WithoutACurrentViewportNothingIsDrawn)
{
    Set(TDebugSwitch::InfoFps, 1);
    Set(TDebugSwitch::Grid, 1);
    // The missing viewport outweighs both switches: not even a flush is recorded.
    viewports.pCurrentViewport = nullptr;
    Frame();
    EXPECT_TRUE(canvas.calls.empty());
}

TEST_F(DebugManagerTest, TheGridHasFourteenGreyLinesAndThreeAxes)
{
    Set(TDebugSwitch::Grid, 1);
    Frame();
    const std::vector<TDebugCall> lines = canvas.Of("Line3D");
    // Seven positions from -30 to 30 in steps of 10, with a line along z and one along x at each,
    // make 14; the axes follow them.
    ASSERT_EQ(lines.size(), 17u);
    const uint32_t grey = TColor(240.0f / 255.0f, 240.0f / 255.0f, 240.0f / 255.0f, 1.0f).Pack();
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(lines[i].color, grey) << i;
    EXPECT_EQ(lines[0].text, "-30 0 -30 - -30 0 30");
    EXPECT_EQ(lines[1].text, "-30 0 -30 - 30 0 -30");
    EXPECT_EQ(lines[13].text, "-30 0 30 - 30 0 30");
    // The axes are 10 units long from the origin: x blue, y green, z red.
    EXPECT_EQ(lines[14].text, "0 0 0 - 10 0 0");
    EXPECT_EQ(lines[14].color, TDebugCanvas::Blue);
    EXPECT_EQ(lines[15].text, "0 0 0 - 0 10 0");
    EXPECT_EQ(lines[15].color, TDebugCanvas::Green);
    EXPECT_EQ(lines[16].text, "0 0 0 - 0 0 10");
    EXPECT_EQ(lines[16].color, TDebugCanvas::Red);
}

TEST_F(DebugFrameTest, TheGBufferShowsSixThumbnailsAlongTheBottom)
{
    TDebugTarget targets[6];
    for (int i = 0; i < 6; ++i)
        render->aPipeline[i + 1] = &targets[i];
    Set(TDebugSwitch::DeferredRenderingDebug, 1);
    Frame();
    const std::vector<TDebugCall> images = canvas.Of("Image");
    ASSERT_EQ(images.size(), 6u);
    for (int i = 0; i < 6; ++i)
    {
        // Tiles are 128 x 72, side by side from the left edge: the last spans x 512 + 128 = 640 to
        // 768, with its bottom at 720.
        EXPECT_FLOAT_EQ(images[i].x, 128.0f * i);
        EXPECT_FLOAT_EQ(images[i].x1, 128.0f * (i + 1));
        EXPECT_FLOAT_EQ(images[i].y, 648.0f);
        EXPECT_FLOAT_EQ(images[i].y1, 720.0f);
        EXPECT_EQ(images[i].color, TDebugCanvas::White);
    }
}

TEST_F(DebugFrameTest, WireframeSetsTheGBufferDefineAndTheFullClear)
{
    shaders.shader = &shader;
    // 6 is binary 110, so the change to 7 shows that wireframe adds the lowest bit and keeps the
    // others.
    render->clearFlags = 6;
    Set(TDebugSwitch::RenderWireframe, 1);
    EXPECT_EQ(render->clearFlags, 7);
    Set(TDebugSwitch::RenderWireframe, 0);
    EXPECT_EQ(shader.defines, (std::vector<std::string>{"Wireframe=1", "-Wireframe"}));
}

TEST_F(DebugFrameTest, WireframeWithoutTheGBufferShaderLogsItsError)
{
    // shaders.shader stays null here, so the lookup fails; the clear flags must then keep their
    // value.
    render->clearFlags = 6;
    Set(TDebugSwitch::RenderWireframe, 1);
    EXPECT_EQ(render->clearFlags, 6);
    EXPECT_EQ(LogLinesHolding("Trender_wireframeVariable::OnValueChanged(): error: internal error (unable to find "
                              "gbuffer shader)")
                  .size(),
              1u);
}

TEST_F(DebugFrameTest, PipelineDebugSwitchesTheCaptureAndZeroReleasesItsTexture)
{
    TDebugTarget texture;
    Set(TDebugSwitch::RenderPipelineDebug, 1);
    EXPECT_EQ(render->captureOn, 1);
    // The texture is put in place by hand; switching off must release it exactly once and null the
    // pointer, so that nothing reaches it afterwards.
    render->pCaptureTexture = &texture;
    Set(TDebugSwitch::RenderPipelineDebug, 0);
    EXPECT_EQ(render->captureOn, 0);
    EXPECT_EQ(texture.released, 1);
    EXPECT_EQ(render->pCaptureTexture, nullptr);
}

TEST_F(DebugManagerTest, InfoResetClearsTheTrafficButKeepsTheMessageTypes)
{
    TMultiPlayerManager* previous = g_MultiPlayerManager;
    TMultiPlayerManager* multiPlayer = TrackedNew<TMultiPlayerManager>();
    g_MultiPlayerManager = multiPlayer;
    TNetMessageEntry& entry = multiPlayer->messages[5];
    entry.name = "Ping";
    entry.size = 12;
    entry.flags = 3;
    entry.CountReceived(12);
    entry.CountSent(24);
    // The byte rate is written directly so that it too starts above zero and the reset has
    // something to clear.
    entry.traffic[TNetMessageEntry::SentByteRate] = 4.0f;
    EXPECT_EQ(commands->ExecuteString("info.reset"), 0);
    for (float figure : entry.traffic)
        EXPECT_EQ(figure, 0.0f);
    EXPECT_STREQ(entry.name, "Ping");
    EXPECT_EQ(entry.size, 12u);
    EXPECT_EQ(entry.flags, 3u);
    // The previous manager goes back before the delete, so the global never points at freed
    // memory.
    g_MultiPlayerManager = previous;
    TrackedDelete(multiPlayer);
}

} // namespace
