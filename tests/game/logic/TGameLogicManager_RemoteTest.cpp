// The other players in a game: the machines they drive are stepped by the
// running update, and their names are drawn over those machines in white
// with the HUD's font at the point the camera projects, read back from the
// canvas as text runs (each glyph's texture coordinate is its code).
#include "FellerFixture.h"
#include "MachineSyncFixture.h"

#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/text/TTextureFont.h"
#include "engine/render/text/TTextureFontManager.h"
#include "engine/render/text/TextureGlyphTable.h"
#include "game/logic/TCrane.h"
#include "network/multiplayer/TNetPlayer.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using RemoteFellerTest = FellerTest;

// A machine is stepped here only when its record names a player who is neither nobody nor the
// local one, and only in a game with others.
TEST_F(RemoteFellerTest, OnlyAMachineAnotherPlayerDrivesIsStepped)
{
    struct TCase
    {
        const char* what;
        int localPlayer; // -1: alone
        int controller;
        bool stepped;
    };
    // Held by player 3 while the local player is 0, the feller is stepped. Held by 0 while the
    // local player is 0, it is not: a machine driven here is left out of the remote step.
    const TCase cases[] = {
        {"alone", -1, -1, false},
        {"host, driven by player 3", 0, 3, true},
        {"client, driven by the host", 2, 0, true},
        {"host, driven here", 0, 0, false},
        {"host, nobody driving", 0, -1, false},
    };
    // A held control gives a step something to do; without it the turret value would stay 0 even
    // in a machine that is stepped.
    Hold(TMachineControls::RotateBodyLeft);
    for (const TCase& item : cases)
    {
        PlayAs(item.localPlayer);
        records[Machine].controlPlayerId = item.controller;
        // Back to 0 for each row, so a value other than 0 comes from this row's step.
        feller.turretrotationbuff = 0.0f;
        logic->StepRemoteMachines(0.1f);
        EXPECT_EQ(feller.turretrotationbuff != 0.0f, item.stepped) << item.what;
    }
}

// A screen of 800 x 600.
class TLabelScreen : public TDeviceManager
{
public:
    int GetWidth() override { return 800; }
    int GetHeight() override { return 600; }
};

// Keeps every reservation of the 2-D triangle batch and counts flushes.
class TLabelCanvas : public TCanvasManager
{
public:
    TShader* GetShader(int) override { return nullptr; }
    // The caller fills in the vertices after this returns. A deque keeps its elements in place
    // when more are added at the end, so the pointers handed out earlier stay valid while later
    // texts are reserved.
    TCanvasVertex* AllocTriangleVertices2D(int count, TShader*, TTexture*) override
    {
        reservations.emplace_back(static_cast<size_t>(count));
        return reservations.back().data();
    }
    void Flush() override { ++flushes; }

    std::deque<std::vector<TCanvasVertex>> reservations;
    int flushes = 0;
};

// Stands in as the font's texture without any image behind it.
class TLabelLayer : public TTexture
{
public:
    int IsTexture() override { return 1; }
};

// One drawn text: its first glyph's corner, its colour and its characters.
struct TLabelRun
{
    float x;
    float y;
    uint32_t color;
    std::u16string text;
};

// Puts a screen, a camera, a canvas and a font of its own behind the global managers for each
// test, so that a call of RenderManager ends in vertices the test can read.
class PlayerLabelTest : public MachineSyncTest
{
protected:
    static constexpr int Driver = 3;

    void SetUp() override
    {
        MachineSyncTest::SetUp();
        previousDevice = g_DeviceManager;
        g_DeviceManager = &screen;
        previousCameras = g_CameraManager;
        g_CameraManager = &cameras;
        // The camera is given no position, so it looks along z from the origin: a chassis at z =
        // 10 is in view and one at -10 is behind it.
        camera.viewProjection = TCamera::Perspective(90.0f, 90.0f, 1.0f, 100.0f);
        cameras.pActiveCamera = &camera;
        previousCanvas = g_CanvasManager;
        g_CanvasManager = &canvas;
        // Comes after the base set-up, like the other globals, and keeps the former font manager
        // for TearDown.
        _SetUpFont();

        Arrange();
    }
    // Player 3 named "Ann" drives the cutter, whose chassis stands 10 ahead
    // of the camera and 1 up; his label names the cutter's record.
    void Arrange()
    {
        // The local player is the host, 0, so driver 3 is another player and his name is one to
        // draw.
        TTreeGameSide& side = InGameAs(0);
        for (int slot = 0; slot < TMultiPlayerManager::MaxPlayers; ++slot)
            side.manager.players[slot] = &netPlayers[slot];
        netPlayers[Driver].state = TNetPlayer::StatePlaying;
        netPlayers[Driver].slot = Driver;
        netPlayers[Driver].SetName(u"Ann");
        bodyRoot->SetLocalTransform(Translation(0, 1, 10), TName());
        records[Cutter].controlPlayerId = Driver;
        // The first three numbers are an offset from the machine and w is the index of its record.
        // With the chassis at (0, 1, 10) the name stands at (0, 4.5, 10).
        logic->aPlayerLabel[Driver] = TVector(0.0f, 3.5f, 0.0f, static_cast<float>(Cutter));
        menus.gameUIShowing = true;
        // Any step but 0 draws names; 0 belongs to the cut line.
        logic->currentStep = 1;
        // Arrange runs again for each case, so the count must start anew with it.
        canvas.flushes = 0;
    }
    // Undoes the set-up backwards. The font manager gives up the array before it is destroyed,
    // since the font is a member here and not its own, and the base fixture goes last.
    void TearDown() override
    {
        LeaveGame();
        fonts->SetArray(TTextureFont::TypeId, nullptr, 0);
        fonts.reset();
        g_TextureFontManager = previousFonts;
        g_CanvasManager = previousCanvas;
        g_CameraManager = previousCameras;
        g_DeviceManager = previousDevice;
        MachineSyncTest::TearDown();
    }

    // Renders once and turns each reservation into one text, so a name is taken to be a single
    // reservation.
    std::vector<TLabelRun> Drawn()
    {
        canvas.reservations.clear();
        logic->RenderManager();
        std::vector<TLabelRun> runs;
        for (const std::vector<TCanvasVertex>& quads : canvas.reservations)
        {
            if (quads.empty())
                continue;
            TLabelRun run{quads[0].x, quads[0].y, quads[0].color, u""};
            // A glyph takes six vertices, two triangles, so Ann fills 18 and the characters are
            // read at 0, 6 and 12. The u coordinate gives back the character because _SetUpFont
            // made each glyph's code its texture coordinate.
            for (size_t i = 0; i < quads.size(); i += 6)
                run.text.push_back(static_cast<char16_t>(quads[i].u));
            runs.push_back(run);
        }
        return runs;
    }

    TLabelScreen screen;
    TCamera camera;
    TCameraManager cameras;
    TLabelCanvas canvas;
    TNetPlayer netPlayers[TMultiPlayerManager::MaxPlayers];
    std::unique_ptr<TTextureFontManager> fonts;

private:
    void _SetUpFont()
    {
        std::vector<TTextureGlyph> glyphs;
        // Covers the printable ASCII codes 0x20 to 0x7E, 95 glyphs in all.
        for (char16_t code = 0x20; code < 0x7F; ++code)
            glyphs.push_back(TTextureGlyph{code, 0, static_cast<float>(code), 0.0f, 1.0f, 1.0f, 0.0f, 10.0f, 0.0f});
        table = WriteTextureGlyphTable(glyphs);
        fonts = std::make_unique<TTextureFontManager>();
        font.name = TName("Fontin Shadow 20");
        font.lineHeight = 20;
        font.baseline = 0.0f;
        font.cellWidth = 10.0f;
        font.cellHeight = 20.0f;
        font.glyphCount = static_cast<int32_t>(glyphs.size());
        fonts->SetArray(TTextureFont::TypeId, &font, 1);
        // The font depends on the layer as a loaded font would on its texture; the state is then
        // set by hand, as nothing is loaded from disk.
        TResource::AddDependency(&font, &layer);
        // The font points into the member vector, which therefore must neither change nor go while
        // the font is in use.
        font.glyphTable = table.data();
        font.size = static_cast<uint32_t>(table.size());
        font.state = TResource::StateLoaded;
        previousFonts = g_TextureFontManager;
        g_TextureFontManager = fonts.get();
    }

    TLabelLayer layer;
    TTextureFont font;
    std::vector<uint8_t> table;
    TTextureFontManager* previousFonts = nullptr;
    TDeviceManager* previousDevice = nullptr;
    TCameraManager* previousCameras = nullptr;
    TCanvasManager* previousCanvas = nullptr;
};

TEST_F(PlayerLabelTest, TheDriversNameIsDrawnInWhiteWhereTheCameraSeesTheLabel)
{
    // The label's offset of 3.5 is added to the chassis height of 1, which gives 4.5.
    const TVector at = camera.WorldToScreen(TVector(0.0f, 4.5f, 10.0f, 1.0f));
    // Checked first, because the comparison below means nothing for a point outside the camera's
    // depth range.
    ASSERT_LT(at.z, 1.0f);
    const std::vector<TLabelRun> runs = Drawn();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, u"Ann");
    EXPECT_EQ(runs[0].color, 0xFFFFFFFFu);
    // The first glyph's corner lies at the projected point itself: the name begins there and is
    // not centred on it.
    EXPECT_NEAR(runs[0].x, at.x, 1.0f);
    EXPECT_NEAR(runs[0].y, at.y, 1.0f);
    EXPECT_EQ(canvas.flushes, 1);
    // Names are drawn 16 high with a font whose line is 20 high, a scale of 0.8.
    EXPECT_EQ(fonts->GetScale(), 16.0f / 20.0f);
}

TEST_F(PlayerLabelTest, ACraneDriversNameStandsOverTheCranesOperator)
{
    constexpr int Machine = TGameLogicManager::MachineSawmillCrane;
    TCrane crane;
    // A crane's label starts from its operator's node and not from a chassis: (0, 1, 10) and the
    // offset (0.3, 5, 0) give (0.3, 6, 10).
    crane.pPlayer = &MakeNode(0, 1, 10);
    records[Machine].pCrane = &crane;
    records[Machine].controlPlayerId = Driver;
    // The cutter is let go so that the crane is the one machine player 3 holds.
    records[Cutter].controlPlayerId = -1;
    logic->aPlayerLabel[Driver] = TVector(0.3f, 5.0f, 0.0f, static_cast<float>(Machine));
    const TVector at = camera.WorldToScreen(TVector(0.3f, 6.0f, 10.0f, 1.0f));
    const std::vector<TLabelRun> runs = Drawn();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, u"Ann");
    EXPECT_NEAR(runs[0].x, at.x, 1.0f);
    EXPECT_NEAR(runs[0].y, at.y, 1.0f);

    // A crane record whose crane is missing has nowhere to stand.
    records[Machine].pCrane = nullptr;
    EXPECT_TRUE(Drawn().empty());
}

// Begins each case from an arrangement that does draw the name and changes one condition, so an
// empty result is due to that condition.
TEST_F(PlayerLabelTest, NothingIsDrawnWhereTheLabelCannotShow)
{
    enum TChange
    {
        BehindTheCamera,
        NobodyDrives,
        AnotherPlayerDrives,
        NoVehicle,
        Record9,
        RecordMinus1,
        RecordHuge,
        MenuOpen,
        SlotFree,
        NoPlayerId,
        Alone,
        RenderStep0,
    };
    const std::pair<TChange, const char*> cases[] = {
        {BehindTheCamera, "behind the camera"}, {NobodyDrives, "nobody drives"},
        {AnotherPlayerDrives, "the host drives the machine the entry names"},
        {NoVehicle, "a record without vehicle"},  {Record9, "record 9"},
        {RecordMinus1, "record -1"},              {RecordHuge, "record 1e9"},
        {MenuOpen, "a menu open"},                {SlotFree, "the player's slot free"},
        {NoPlayerId, "a player without id"},      {Alone, "alone"},
        {RenderStep0, "render step 0"},
    };
    for (const auto& [change, what] : cases)
    {
        // Puts back what the case before changed, including the game that the case alone has left.
        Arrange();
        TVector& label = logic->aPlayerLabel[Driver];
        switch (change)
        {
        case BehindTheCamera:
            bodyRoot->SetLocalTransform(Translation(0, 1, -10), TName());
            break;
        case NobodyDrives:
            records[Cutter].controlPlayerId = -1;
            break;
        case AnotherPlayerDrives:
            // As a joiner's entry the host never wrote: zeros name record 0.
            label = TVector(0.0f, 0.0f, 0.0f, 0.0f);
            // Record 0 is the cutter, and the host drives it. The label belongs to player 3, so
            // the record's driver and the label's player differ and no name appears.
            records[Cutter].controlPlayerId = 0;
            break;
        case NoVehicle:
            label.w = static_cast<float>(TGameLogicManager::MachinePlayer);
            // The driver is entered here as well, so that the missing vehicle is the sole reason
            // for drawing nothing.
            records[TGameLogicManager::MachinePlayer].controlPlayerId = Driver;
            break;
        case Record9:
            label.w = 9.0f;
            break;
        case RecordMinus1:
            label.w = -1.0f;
            break;
        case RecordHuge:
            // Still fits a 32-bit integer, whose largest value is 2147483647, so the range check
            // has to stop it and not the conversion.
            label.w = 1e9f;
            break;
        case MenuOpen:
            // An open menu is seen by the game's own interface not showing.
            menus.gameUIShowing = false;
            break;
        case SlotFree:
            netPlayers[Driver].state = TNetPlayer::StateFree;
            break;
        case NoPlayerId:
            netPlayers[Driver].slot = -1;
            break;
        case Alone:
            LeaveGame();
            break;
        case RenderStep0:
            logic->currentStep = 0;
            break;
        }
        EXPECT_TRUE(Drawn().empty()) << what;
        // Without a name there must be no flush either, so an empty batch is not sent.
        EXPECT_EQ(canvas.flushes, 0) << what;
        // Arrange does not reset this record, so the change made by the case without a vehicle is
        // undone here.
        records[TGameLogicManager::MachinePlayer].controlPlayerId = -1;
    }
}

// The steps the shipped start-up script gives the game logic in the render
// list of the system that draws ("Normal"; "Inactive" draws nothing).
std::vector<int> ShippedGameLogicRenderSteps()
{
    std::ifstream file(std::string(QUELLARY_DATA_PATH) + "/system/system.qcom");
    std::stringstream text;
    text << file.rdbuf();
    const std::string script = text.str();
    // Keeps the part before the inactive system is created. If that text is not found, find
    // returns npos and substr keeps the whole script.
    const std::string drawing = script.substr(0, script.find("manager.system.create \"Inactive\""));
    // The newline in front ties the match to the start of a line, so an indented or commented
    // entry is not counted. The number may be missing: the group then matches nothing.
    const std::regex line(R"(\nmanager\.render\.add "GameLogic"[ \t]*([0-9]*))");
    std::vector<int> steps;
    for (std::sregex_iterator at(drawing.begin(), drawing.end(), line), end; at != end; ++at)
        steps.push_back((*at)[1].length() > 0 ? std::stoi((*at)[1].str()) : 0);
    return steps;
}

// The names are drawn at a render step other than the cut line's 0: the
// program's render list must call the game logic at such a step too, or no
// joiner ever sees the host's name over his machine.
TEST_F(PlayerLabelTest, TheShippedRenderListDrawsTheNamesOnce)
{
    const std::vector<int> steps = ShippedGameLogicRenderSteps();
    // A script that could not be opened reads as empty text and ends here, before steps[0] is
    // touched.
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps[0], 0);
    int drawn = 0;
    for (int step : steps)
    {
        // Each listed step is rendered as the program would do it, with the name in view the whole
        // time.
        logic->currentStep = step;
        const std::vector<TLabelRun> runs = Drawn();
        drawn += static_cast<int>(runs.size());
        if (step == 0)
            EXPECT_TRUE(runs.empty());
        else
            ASSERT_EQ(runs.size(), 1u) << "step " << step;
    }
    // Each step other than 0 draws the name once, so a total of 1 means the list holds exactly one
    // such step: none would hide the names and two would draw them twice.
    EXPECT_EQ(drawn, 1);
}

} // namespace
