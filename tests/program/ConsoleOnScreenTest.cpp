// The program's own start-up in this process: the shipped start-up script
// builds every manager of the shipped lists on the shipped data, and the
// main loop runs headless, once for all the tests here. The "Test" manager
// of those lists is the test's script: it types into the window as a user
// would (SDL events), draws a frame of its own along the screen's edges and
// a few batched lines into the post chain, and reads the presented frames
// back. The console must open on the key left of 1, run "version", and show
// its panel, the output line and the caret; the chain's last copy must put
// every edge row and column in its place; the batched lines must show; and
// the device must go with nothing of it left unreleased.
#include "EnvironmentOverride.h"
#include "TemporaryFolder.h"
#include "ageia/LinkAnchorPhysics.h"
#include "core/cluster/TCluster.h"
#include "core/system/CoreStartup.h"
#include "core/system/SystemFolders.h"
#include "core/system/TTimer.h"
#include "directx/render/DxState.h"
#include "engine/render/SceneLinkAnchor.h"
#include "engine/render/TCanvasManager.h"
#include "engine/render/TDeviceManager.h"
#include "engine/render/TRenderManager.h"
#include "engine/render/TTexture.h"
#include "engine/system/TCommandManager.h"
#include "engine/system/TConsoleManager.h"
#include "engine/system/TManagerManager.h"
#include "engine/system/TTestManager.h"
#include "network/LinkAnchorNetwork.h"
#include "platform/d3d9/D3D9Control.h"
#include "platform/window/WindowSystem.h"
#include "qfx/LinkAnchorParticles.h"
#include "xaudio2/LinkAnchorSound.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The program's first stage of static initialisation: the core, then the
// link anchors of the libraries above the engine.
struct TProgramStart
{
    TProgramStart()
    {
        CoreInitialize();
        __SceneLinkAnchor();
        InitializeDirectX();
        __LinkAnchorSound();
        __LinkAnchorDirectX();
        __LinkAnchorPhysics();
        __LinkAnchorParticles();
        __LinkAnchorNetwork();
    }
};

TProgramStart s_Start __attribute__((init_priority(1010)));

// What the user does, one step a frame once the loop runs.
class TConsoleScript : public TTestManager
{
public:
    // Frames after which the loop is ended whatever happened.
    static constexpr int FrameLimit = 600;

    void UpdateManager(float dt) override
    {
        (void)dt;
        ++frame;
        if (frame == FrameLimit)
        {
            g_DeviceManager->Quit();
            return;
        }
        switch (step)
        {
        case 0:
            // A few frames of the bare screen first.
            if (frame >= 3)
            {
                Key(SDL_SCANCODE_GRAVE, true);
                Text("`");
                ++step;
            }
            break;
        case 1:
            Key(SDL_SCANCODE_GRAVE, false);
            ++step;
            break;
        case 2:
            for (const char* letter : {"v", "e", "r", "s", "i", "o", "n"})
            {
                Key(SDL_SCANCODE_A, true);
                Text(letter);
                Key(SDL_SCANCODE_A, false);
            }
            ++step;
            break;
        case 3:
            Key(SDL_SCANCODE_RETURN, true);
            Key(SDL_SCANCODE_RETURN, false);
            enterFrame = frame;
            ++step;
            break;
        case 4:
            // The frame presented last had the panel fully in and the caret
            // near the top of its blink.
            if (presentedReady)
            {
                int width = 0, height = 0;
                readBack = D3D9Control::ReadWindow(g_Dx.device, pixels, width, height);
                readBackEdges = edgesInChain;
                frameWidth = width;
                frameHeight = height;
                for (int age = 0; age < g_ConsoleManager->GetLineCount(); ++age)
                    lines.push_back(g_ConsoleManager->GetLine(age));
                g_DeviceManager->Quit();
                ++step;
            }
            break;
        default:
            break;
        }
    }

    void RenderManager() override
    {
        // Events pushed in a frame's update are pumped at the start of the
        // next frame, so the frame that typed Enter still shows the command
        // in the input line.
        const double t = g_Timer->GetTime();
        presentedReady = step == 4 && frame > enterFrame + 1 &&
                         g_ConsoleManager->GetSlide() >= TConsoleManager::SlideTime &&
                         (std::sin(6.0 * t) + 1.0) * 0.5 > 0.9;
        edgesInChain = DrawEdges();
    }

    // Row 0 red, the last row green, column 0 blue and the last column
    // yellow: the caret's picture (one light colour) tinted, drawn over
    // everything else into the active target when that is a post-chain
    // target, so that the frame's end copies them to the screen.
    bool DrawEdges()
    {
        if (!g_CanvasManager || !g_RenderManager || !g_RenderManager->chainFlag || !g_RenderManager->sceneOpen)
            return false;
        TCanvasManager* canvas = g_CanvasManager;
        auto* caret = static_cast<TTexture*>(g_Cluster->__GetUserIdObject(TName("Texture_cursor")).Get());
        TShader* shader = canvas->GetTextureShader(caret, 0);
        if (!caret || !shader)
            return false;
        apertureWidth = canvas->GetApertureWidth();
        apertureHeight = canvas->GetApertureHeight();
        const float w = apertureWidth;
        const float h = apertureHeight;
        canvas->DrawImageRect(TCanvasRect{0.0f, 0.0f, w, 1.0f}, shader, TColor(1.0f, 0.0f, 0.0f, 1.0f));
        canvas->DrawImageRect(TCanvasRect{0.0f, h - 1.0f, w, h}, shader, TColor(0.0f, 1.0f, 0.0f, 1.0f));
        canvas->DrawImageRect(TCanvasRect{0.0f, 0.0f, 1.0f, h}, shader, TColor(0.0f, 0.0f, 1.0f, 1.0f));
        canvas->DrawImageRect(TCanvasRect{w - 1.0f, 0.0f, w, h}, shader, TColor(1.0f, 1.0f, 0.0f, 1.0f));
        // A rectangle and a line through the 2-D line batch, which only the
        // flush draws.
        canvas->DrawRectangle(ShapeLeft, ShapeTop, ShapeRight, ShapeBottom, ShapeColor);
        canvas->DrawLine(ShapeLeft, ShapeLineY, ShapeRight, ShapeLineY, ShapeColor);
        canvas->Flush();
        return true;
    }

    // The batched shapes: a rectangle in the frame's upper right, clear of
    // the console's panel, and a line across its middle.
    static constexpr float ShapeLeft = 700.0f;
    static constexpr float ShapeTop = 40.0f;
    static constexpr float ShapeRight = 900.0f;
    static constexpr float ShapeBottom = 120.0f;
    static constexpr float ShapeLineY = 80.0f;
    static inline const TColor ShapeColor{1.0f, 0.0f, 1.0f, 1.0f};

    int frame = 0;
    int step = 0;
    int enterFrame = 0;
    bool presentedReady = false;
    bool edgesInChain = false;
    bool readBack = false;
    // Whether the frame read back had the edges drawn into the chain.
    bool readBackEdges = false;
    float apertureWidth = 0.0f;
    float apertureHeight = 0.0f;
    std::vector<uint32_t> pixels;
    int frameWidth = 0;
    int frameHeight = 0;
    std::vector<std::string> lines;

private:
    static Uint32 WindowId() { return SDL_GetWindowID(__GetSDLWindow(g_DeviceManager->GetWindowHandle())); }

    static void Key(SDL_Scancode scancode, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = WindowId();
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        SDL_PushEvent(&event);
    }

    static void Text(const char* text)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = WindowId();
        snprintf(event.text.text, sizeof(event.text.text), "%s", text);
        SDL_PushEvent(&event);
    }
};

TConsoleScript s_Script;
[[maybe_unused]] const int s_ScriptRegistered = g_ManagerManager->RegisterManager("Test", "Test", &g_TestManager,
                                                                                   &s_Script);

struct TPixel
{
    int r, g, b;
};

TPixel At(const TConsoleScript& script, int x, int y)
{
    const uint32_t argb = script.pixels[static_cast<size_t>(y) * script.frameWidth + x];
    return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
            static_cast<int>(argb & 0xFF)};
}

int Brightness(const TPixel& pixel) { return pixel.r + pixel.g + pixel.b; }

// What one run of the program left: the start-up script's result and its
// log; the script keeps the rest.
struct TProgramRun
{
    int result = -1;
    std::string log;
};

// The program runs once per process; every test looks at that run.
const TProgramRun& RunProgram()
{
    static const TProgramRun run = [] {
        TProgramRun done;
        TemporaryFolder folder;
        fs::copy(fs::path(QUELLARY_DATA_PATH) / "system", folder.Path() / "system", fs::copy_options::recursive);
        fs::copy_file(fs::path(QUELLARY_DATA_PATH) / "engine.data", folder.Path() / "engine.data");
        for (const char* sub : {"tmp", "config", "documents"})
            fs::create_directory(folder.Path() / sub);
        EnvironmentOverride video("SDL_VIDEODRIVER", "offscreen");
        EnvironmentOverride audio("SDL_AUDIODRIVER", "dummy");
        // The run's own temporary folder, so that runs of this program in
        // parallel processes keep their compiled-script caches apart.
        EnvironmentOverride temporary("TMPDIR", (folder.Path() / "tmp").string());
        __ForgetTempPath();
        EnvironmentOverride configuration("XDG_CONFIG_HOME", (folder.Path() / "config").string());
        EnvironmentOverride documents("XDG_DOCUMENTS_DIR", (folder.Path() / "documents").string());

        __SetProjectName(TName("timberfall"), TName());
        g_Cluster->__BuildTypeTable();
        done.result = g_CommandManager->__SystemExecute(TName("system/system"));
        done.log = ReadWholeFile(folder.Path() / "system.log.js");
        __ForgetTempPath();
        return done;
    }();
    return run;
}

TEST(ConsoleOnScreenTest, TheToggleKeyOpensTheConsoleAndVersionShowsOnTheFrame)
{
    ASSERT_EQ(RunProgram().result, 0);
    ASSERT_EQ(s_Script.step, 5) << "frames run: " << s_Script.frame;
    ASSERT_GE(s_Script.lines.size(), 2u);
    EXPECT_EQ(s_Script.lines[0], "version 0.99.15");
    EXPECT_EQ(s_Script.lines[1], "^Gversion");
    ASSERT_TRUE(s_Script.readBack);

    // The panel fills the lower left 600 x 600 of the frame; its input line
    // lies 441 below its top, the newest output line 37 above that.
    const int top = s_Script.frameHeight - 600;
    ASSERT_GE(top, 0);
    ASSERT_GT(s_Script.frameWidth, 640);
    const int input = top + 441;

    // Panel: inside it, away from any text, the frame differs from the
    // screen beside it on the same row.
    const TPixel panel = At(s_Script, 300, top + 300);
    const TPixel beside = At(s_Script, 620, top + 300);
    EXPECT_NE(Brightness(panel), Brightness(beside));
    EXPECT_EQ(Brightness(panel), Brightness(At(s_Script, 500, top + 150)));

    // Text: "version 0.99.15" in the light colour of output lines.
    int lit = 0;
    for (int y = input - 37; y < input - 13; ++y)
        for (int x = 22; x < 200; ++x)
            if (Brightness(At(s_Script, x, y)) > Brightness(panel) + 200)
                ++lit;
    EXPECT_GT(lit, 60);

    // Caret: the empty input line puts it at the line's left edge.
    const TPixel caret = At(s_Script, 27, input + 11);
    EXPECT_GT(Brightness(caret), Brightness(panel) + 300);
    EXPECT_LT(Brightness(At(s_Script, 45, input + 11)), Brightness(panel) + 100);
}

// The frame's end copies the chain's last target over the back buffer: each
// edge lands on its own row or column, and its neighbour inside keeps what
// lay there (no shift by a pixel, nothing wrapped round from the far edge).
TEST(ConsoleOnScreenTest, TheChainsLastCopyPutsEveryEdgeRowAndColumnInPlace)
{
    ASSERT_EQ(RunProgram().result, 0);
    ASSERT_TRUE(s_Script.readBack);
    ASSERT_TRUE(s_Script.readBackEdges) << "the frame read back did not pass through the post chain";
    const int width = s_Script.frameWidth;
    const int height = s_Script.frameHeight;
    ASSERT_EQ(s_Script.apertureWidth, static_cast<float>(width));
    ASSERT_EQ(s_Script.apertureHeight, static_cast<float>(height));

    // The caret's colour in the engine data, 0xE0E8F0, through each tint.
    const TPixel red{0xE0, 0, 0}, green{0, 0xE8, 0}, blue{0, 0, 0xF0}, yellow{0xE0, 0xE8, 0};
    const auto is = [](const TPixel& pixel, const TPixel& expected) {
        return pixel.r == expected.r && pixel.g == expected.g && pixel.b == expected.b;
    };
    // Rows, away from the corners where the columns cross them.
    std::vector<int> misplacedRows;
    for (int x = 1; x < width - 1; ++x)
    {
        if (!is(At(s_Script, x, 0), red) || is(At(s_Script, x, 1), red) || !is(At(s_Script, x, height - 1), green) ||
            is(At(s_Script, x, height - 2), green))
            misplacedRows.push_back(x);
    }
    EXPECT_EQ(misplacedRows, std::vector<int>{}) << "at these columns the top or bottom row is out of place";
    std::vector<int> misplacedColumns;
    for (int y = 0; y < height; ++y)
    {
        if (!is(At(s_Script, 0, y), blue) || is(At(s_Script, 1, y), blue) || !is(At(s_Script, width - 1, y), yellow) ||
            is(At(s_Script, width - 2, y), yellow))
            misplacedColumns.push_back(y);
    }
    EXPECT_EQ(misplacedColumns, std::vector<int>{}) << "on these rows the left or right column is out of place";
}

// The canvas's line batch draws on the frame after the engine data's load,
// which unloaded the cluster before it and released every resource: each
// edge of the rectangle and the line across it shows along its length, and
// nothing of their colour lies between or beside them.
TEST(ConsoleOnScreenTest, BatchedLinesDrawnAfterTheEngineDataLoadShowOnTheFrame)
{
    ASSERT_EQ(RunProgram().result, 0);
    ASSERT_TRUE(s_Script.readBack);
    ASSERT_TRUE(s_Script.readBackEdges) << "the frame read back did not have the shapes drawn";
    using Script = TConsoleScript;
    const int left = static_cast<int>(Script::ShapeLeft);
    const int top = static_cast<int>(Script::ShapeTop);
    const int right = static_cast<int>(Script::ShapeRight);
    const int bottom = static_cast<int>(Script::ShapeBottom);
    const int middle = static_cast<int>(Script::ShapeLineY);
    ASSERT_LT(right + 5, s_Script.frameWidth);
    ASSERT_LT(bottom + 1, s_Script.frameHeight - 600) << "the shapes would lie under the console's panel";

    const auto channel = [](float value) { return static_cast<int>(std::lround(value * 255.0f)); };
    const TPixel shape{channel(Script::ShapeColor.r), channel(Script::ShapeColor.g), channel(Script::ShapeColor.b)};
    // Whether a pixel of the shapes' colour lies within one pixel of (x, y).
    const auto near = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const TPixel pixel = At(s_Script, x + dx, y + dy);
                if (pixel.r == shape.r && pixel.g == shape.g && pixel.b == shape.b)
                    return true;
            }
        return false;
    };
    std::vector<int> gapsAcross;
    for (int x = left + 2; x <= right - 2; ++x)
        if (!near(x, top) || !near(x, middle) || !near(x, bottom) || near(x, (top + middle) / 2) ||
            near(x, (middle + bottom) / 2))
            gapsAcross.push_back(x);
    EXPECT_EQ(gapsAcross, std::vector<int>{}) << "at these columns a horizontal line is missing or misplaced";
    std::vector<int> gapsDown;
    for (int y = top + 2; y <= bottom - 2; ++y)
    {
        const bool inside = std::abs(y - middle) > 2 && near((left + right) / 2, y);
        if (!near(left, y) || !near(right, y) || near(left - 4, y) || near(right + 4, y) || inside)
            gapsDown.push_back(y);
    }
    EXPECT_EQ(gapsDown, std::vector<int>{}) << "on these rows a side of the rectangle is missing or misplaced";
}

// Every manager lets go of its device objects before the device goes.
TEST(ConsoleOnScreenTest, TheDeviceGoesWithNothingOfItUnreleased)
{
    const TProgramRun& run = RunProgram();
    ASSERT_EQ(run.result, 0);
    // The run drew text and images, so fonts and textures were made.
    ASSERT_TRUE(s_Script.readBack);
    EXPECT_NE(run.log.find("managers finalized"), std::string::npos);
    const size_t error = run.log.find("TDxDeviceInt::ReleaseDevice(): error: ");
    const std::string line = error == std::string::npos ? "" : run.log.substr(error, run.log.find('\n', error) - error);
    EXPECT_EQ(line, "");
}

} // namespace
