// The built level repositories in the program's own run (LevelRun.h): each
// loads without an error line, the round-trip level's objects stand in the
// game's managers as its source says, tutorial 1 through the default camera
// matches its golden frame and draws its post effects.
#include "LevelRun.h"
#include "TemporaryFolder.h"

#include "core/stream/CompressedFile.h"
#include "core/system/TFileSystemLock.h"
#include "engine/system/resources/TRepositoryHeader.h"
#include "qgame/atmosphere/TAtmosphere.h"
#include "tools/content/RepositoryIds.h"
#include "xaudio2/TXAudio2SoundManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The 19 levels in the order of their repository ids.
const char* const LevelFiles[] = {
    "level1",         "level2",         "level3",          "level4",          "level5",
    "level6",         "level7",         "level8",          "level9",          "level10",
    "level11",        "level12",        "level4_bonus",    "level8_bonus",    "level12_bonus",
    "level_tutorial1", "level_tutorial2", "level_tutorial3", "level_tutorial4",
};

std::vector<std::string> ErrorLines(const std::string& log)
{
    std::vector<std::string> errors;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Add( 9", 0) == 0 || line.rfind("Add( 10", 0) == 0 || line.rfind("Add( 5", 0) == 0)
            errors.push_back(line);
    return errors;
}

TEST(LevelLoadTest, EveryBuiltLevelLoadsInTheProgramWithoutAnErrorLine)
{
    const TLevelRun& run = RunLevels();
    ASSERT_EQ(run.result, 0);
    ASSERT_EQ(run.loads.size(), 20u);
    for (const auto& [path, result] : run.loads)
        EXPECT_EQ(result, 0) << path;
    EXPECT_EQ(run.loads.back().first, "data/level_tutorial1.data");
    EXPECT_EQ(ErrorLines(run.log), std::vector<std::string>{});
}

TEST(LevelLoadTest, EveryLevelCarriesTheSpectatorCameraBesideItsMainCamera)
{
    const TLevelRun& run = RunLevels();
    ASSERT_EQ(run.result, 0);
    ASSERT_EQ(run.loads.size(), 20u);
    EXPECT_EQ(run.withoutSpectator, std::vector<std::string>{});
    // The main camera stays on its own node after the spectator's camera
    // moved the camera array.
    EXPECT_EQ(run.roundTrip.cameraNode, "Camera");
}

TEST(LevelLoadTest, TheBuildMakesNineteenRepositoriesWithOwnIdsThatDependOnTheSharedOne)
{
    g_FileSystemLock->Unlock(TName("data"));
    std::set<int32_t> ids;
    for (size_t i = 0; i < std::size(LevelFiles); ++i)
    {
        const fs::path path = fs::path(QUELLARY_DATA_PATH) / "data" / (std::string(LevelFiles[i]) + ".data");
        DArray<uint8_t, 0> bytes;
        ASSERT_EQ(__ReadFileOverlapped(path.string().c_str(), &bytes), 0) << path;
        ASSERT_GE(bytes.Count(), TRepositoryHeader::Size) << path;
        TRepositoryHeader header;
        header.Read(bytes.Data());
        EXPECT_EQ(TRepositoryHeader::isValid(nullptr, &header), 1) << path;
        EXPECT_EQ(header.id, RepositoryIds::Level(static_cast<int32_t>(i) + 1)) << path;
        ASSERT_EQ(header.dependencyCount, 1) << path;
        EXPECT_EQ(header.dependencies[0], RepositoryIds::Ui) << path;
        EXPECT_GT(header.clusterOffset, 0) << path;
        ids.insert(header.id);
    }
    EXPECT_EQ(ids.size(), std::size(LevelFiles));
    for (int32_t id : {RepositoryIds::Engine, RepositoryIds::Test, RepositoryIds::Ui, RepositoryIds::Menu,
                       RepositoryIds::Intro})
        EXPECT_EQ(ids.count(id), 0u);
    // Nothing else is built there.
    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(QUELLARY_DATA_PATH) / "data"))
        files += entry.path().extension() == ".data" ? 1 : 0;
    EXPECT_EQ(files, 19);
}

TEST(LevelLoadTest, TheRoundTripLevelsObjectsStandInTheGamesManagers)
{
    const TLevelRun& run = RunLevels();
    const TRoundTrip& trip = run.roundTrip;
    ASSERT_TRUE(trip.loaded);
    // The parameters block as the level statement gave it, the rest as
    // constructed.
    const TGameParameters defaults;
    EXPECT_EQ(trip.parameters.gametype, 6);
    EXPECT_EQ(trip.parameters.targetlogs, 5);
    EXPECT_EQ(trip.parameters.targettrees, 3);
    EXPECT_EQ(trip.parameters.targetchips, 2);
    EXPECT_FLOAT_EQ(trip.parameters.timelimit, 420.5f);
    EXPECT_EQ(trip.parameters.machine, 1);
    EXPECT_EQ(trip.parameters.camera, 0);
    EXPECT_EQ(trip.parameters.state, defaults.state);
    EXPECT_FLOAT_EQ(trip.parameters.timeofday, 0.4f);
    // The weather statement's timings.
    EXPECT_FLOAT_EQ(trip.parameters.nextweatherchange, 45.0f);
    EXPECT_FLOAT_EQ(trip.parameters.cloudtransition, 12.5f);
    EXPECT_FLOAT_EQ(trip.parameters.raintransition, 6.0f);
    EXPECT_FLOAT_EQ(trip.parameters.raintime, 90.0f);
    EXPECT_EQ(trip.parameters.rainnext, 0);
    EXPECT_FLOAT_EQ(trip.parameters.transitiontime, defaults.transitiontime);
    EXPECT_EQ(trip.missingActions, std::vector<std::string>{});
    for (const auto& [name, found] : trip.nodes)
        EXPECT_TRUE(found) << name;
    EXPECT_TRUE(trip.meshes.at("Terrain"));
    EXPECT_TRUE(trip.meshes.at("Sawmill"));
    EXPECT_FALSE(trip.meshes.at("SawmillEntranceLocator"));
    EXPECT_EQ(trip.directionalLights, 1);
    EXPECT_TRUE(trip.sunInActiveSceneSet);
    EXPECT_EQ(trip.cameraNode, "Camera");
    EXPECT_TRUE(trip.viewportsDrawnByManager);
    // The trees: one placed, five of the grove, each with a standing and a
    // lying prop whose instances hold the parts the game looks up.
    EXPECT_EQ(trip.trees, 6);
    EXPECT_EQ(trip.cuttableTrees, 1);
    EXPECT_EQ(trip.standingNode, "Lone");
    EXPECT_EQ(trip.lyingNode, "Lone_lying");
    EXPECT_FALSE(trip.lyingNodeEnabled);
    const std::map<std::string, bool> standing = {{"Dynamics_Body", true}, {"Tree_Standing_trunkSign", true},
                                                  {"EndPointLocator1", false}, {"EndPointLocator2", false},
                                                  {"Debranching", false}};
    const std::map<std::string, bool> lying = {{"Dynamics_Body", true}, {"Tree_Standing_trunkSign", false},
                                               {"EndPointLocator1", true}, {"EndPointLocator2", true},
                                               {"Debranching", true}};
    EXPECT_EQ(trip.standingParts, standing);
    EXPECT_EQ(trip.lyingParts, lying);
    EXPECT_EQ(trip.branches, 5);
    // Each instance's body: one box in the dynamics scene; the standing
    // trunk's kinematic until the tree falls, the lying trunk, its branches
    // and the logs simulating.
    for (const auto& [kind, dynamic] : std::map<std::string, bool>{{"Tree_Standing", false}, {"Tree_Lying", true},
                                                                    {"Log", true}})
    {
        ASSERT_TRUE(trip.bodies.count(kind)) << kind;
        const TRoundTrip::TBodyNote& body = trip.bodies.at(kind);
        EXPECT_TRUE(body.found) << kind;
        EXPECT_EQ(body.geometries, 1) << kind;
        EXPECT_EQ(body.dynamic, dynamic) << kind;
        EXPECT_TRUE(body.inScene) << kind;
    }
    EXPECT_EQ(trip.branchBodies, 5);
    // Three logs, waiting hidden behind the sawmill, each its prop's
    // listener.
    EXPECT_EQ(trip.trunks, 3);
    EXPECT_EQ(trip.firstLogNode, "Log_1");
    EXPECT_FALSE(trip.firstLogNodeEnabled);
    EXPECT_TRUE(trip.logsBehindSawmill);
    EXPECT_TRUE(trip.trunksAtTheirProps);
    // The level's sound, its group, and the sound player's groups beside it.
    EXPECT_TRUE(trip.soundData);
    EXPECT_EQ(trip.soundGroup, "/master/level");
    EXPECT_EQ(trip.placedSoundNode, "Creek");
    EXPECT_FALSE(trip.placedSoundFree);
    EXPECT_EQ(trip.missingGroups, std::vector<std::string>{});
    // Its reverb zone on its node, with the outer distance twice the radius.
    EXPECT_EQ(trip.reverbZones, 1);
    EXPECT_EQ(trip.reverbZoneNode, "Hall");
    EXPECT_EQ(trip.reverbZonePreset, TXAudio2SoundManager::PresetIndexOf(TName("Hangar")));
    EXPECT_FLOAT_EQ(trip.reverbZoneDistances[0], 12.5f);
    EXPECT_FLOAT_EQ(trip.reverbZoneDistances[1], 25.0f);
    // The common content's menu emitters stand among the level's nodes, and
    // the sound player's load played the ambience at three of them.
    EXPECT_EQ(trip.menuEmitters, 24);
    const std::vector<std::pair<std::string, int>> ambience = {{"Ambient01", 16}, {"Ambient02", 18}, {"Ambient03", 22}};
    EXPECT_EQ(trip.soundsAtEmitters, ambience);
    // Five bushes, the first where it was placed (on the ground, which lies
    // within the terrain's height there), and a sync record per machine.
    EXPECT_EQ(trip.bushes, 5);
    EXPECT_FLOAT_EQ(trip.firstBush[0], 5.0f);
    EXPECT_FLOAT_EQ(trip.firstBush[2], -7.0f);
    EXPECT_LT(std::abs(trip.firstBush[1]), 12.0f);
    EXPECT_EQ(trip.syncRecords, 9);
    // The ground's cooked triangles stand in the collision scene.
    EXPECT_TRUE(trip.groundHit);
    EXPECT_EQ(trip.groundHitNode, "Terrain");
    EXPECT_GT(trip.groundHitNormalY, 0.5f);
}

TEST(LevelLoadTest, TheRoundTripLevelsCutterStandsWithAllItsParts)
{
    const TRoundTrip& trip = RunLevels().roundTrip;
    ASSERT_TRUE(trip.loaded);
    for (const auto& [name, found] : trip.cutterNodes)
        EXPECT_TRUE(found) << name;
    // The saw chips wait hidden; the rest is shown.
    const std::map<std::string, bool> enabled = {{"Cutter", true},    {"Cutter_locator", true},
                                                 {"Cutter_spotLight", true}, {"Cutter_player", true},
                                                 {"Particles", false}, {"ExhaustParticles", true}};
    EXPECT_EQ(trip.cutterNodesEnabled, enabled);
    // The game logic's load check kept it.
    EXPECT_TRUE(trip.cutterInitialized);
    EXPECT_TRUE(trip.cutterRecordPointsAtItsParts);
    EXPECT_TRUE(trip.syncRecordHoldsTheCutter);
    // The vehicle: its body in the dynamics scene on four wheel shapes, its
    // eight engine sounds, its lamps, the handbrake off for the driver to set.
    EXPECT_EQ(trip.cutterWheels, 4);
    EXPECT_EQ(trip.cutterWheelShapes, 4);
    EXPECT_TRUE(trip.cutterBodyInScene);
    EXPECT_EQ(trip.cutterSounds, 8);
    EXPECT_TRUE(trip.cutterSoundEnabled);
    EXPECT_EQ(trip.cutterLights[0], 2);
    EXPECT_EQ(trip.cutterLights[1], 2);
    EXPECT_EQ(trip.cutterLights[2], 1);
    EXPECT_FALSE(trip.cutterHandbrakeLatched);
    // The tool: one layer, slot 0 into the result, the cut stopped at its
    // start and long enough for the saw to stop at 460.
    EXPECT_EQ(trip.skeletonInstructions, 1);
    EXPECT_TRUE(trip.skeletonPlaysTheCut);
    EXPECT_GT(trip.cutFrames, 460);
    EXPECT_TRUE(trip.cutStoppedAtStart);
    // The orbit camera: its pivot under the chassis, the camera on the arm,
    // the source's two presets and its eight actions.
    EXPECT_EQ(trip.orbitPivotParent, "Cutter");
    EXPECT_TRUE(trip.orbitArmCarriesACamera);
    EXPECT_EQ(trip.orbitPresets, 2);
    EXPECT_EQ(trip.orbitActions, 8);
}

// The frame averaged over a grid of cells, one "RRGGBB" a cell, rows top
// first.
std::vector<uint32_t> Cells(const TLevelRun& run, int columns, int rows)
{
    std::vector<uint32_t> cells;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            uint64_t sum[3] = {};
            int count = 0;
            for (int y = row * run.height / rows; y < (row + 1) * run.height / rows; ++y)
                for (int x = column * run.width / columns; x < (column + 1) * run.width / columns; ++x)
                {
                    const uint32_t pixel = run.frame[static_cast<size_t>(y) * run.width + x];
                    for (int c = 0; c < 3; ++c)
                        sum[c] += (pixel >> (16 - 8 * c)) & 0xFF;
                    ++count;
                }
            uint32_t cell = 0;
            for (int c = 0; c < 3; ++c)
                cell |= static_cast<uint32_t>(sum[c] / std::max(count, 1)) << (16 - 8 * c);
            cells.push_back(cell);
        }
    return cells;
}

TEST(LevelLoadTest, TutorialOneThroughTheDefaultCameraMatchesItsGoldenFrame)
{
    const TLevelRun& run = RunLevels();
    ASSERT_FALSE(run.frame.empty()) << "the level's resources never loaded";
    // The level starts with the cutter: its orbit camera shows it.
    EXPECT_EQ(run.mainCameraNode, "Cutter_Orbit_Camera_Arm");
    // The golden frame: the frame's 16 x 10 cell averages. A cell may differ
    // by at most 24 in each channel (rasterisers round edges differently).
    constexpr int Columns = 16, Rows = 10, Tolerance = 24;
    std::ifstream golden(std::string(QUELLARY_TEST_FOLDER) + "/tutorial1-frame.txt");
    std::vector<uint32_t> expected;
    for (std::string word; golden >> word;)
        if (word[0] != '#')
            expected.push_back(static_cast<uint32_t>(std::stoul(word, nullptr, 16)));
        else
            std::getline(golden, word);
    const std::vector<uint32_t> cells = Cells(run, Columns, Rows);
    std::ostringstream seen;
    for (size_t i = 0; i < cells.size(); ++i)
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%06X%s", cells[i], (i + 1) % Columns == 0 ? "\n" : " ");
        seen << text;
    }
    ASSERT_EQ(expected.size(), cells.size()) << seen.str();
    for (size_t i = 0; i < cells.size(); ++i)
        for (int c = 0; c < 3; ++c)
        {
            const int a = static_cast<int>((cells[i] >> (16 - 8 * c)) & 0xFF);
            const int b = static_cast<int>((expected[i] >> (16 - 8 * c)) & 0xFF);
            EXPECT_LE(std::abs(a - b), Tolerance) << "cell " << i << " channel " << c << "\n" << seen.str();
        }
}

// The engine's projection puts a point on the camera's +x side on the left
// of the screen (its first element is -1/tan). Tutorial 1's sawmill stands on
// the camera's -x side: its hall shows right of the middle, where the
// projection puts it, and the mirrored place shows the ground or a tree.
TEST(LevelLoadTest, TutorialOneShowsTheSawmillOnTheSideTheProjectionPutsIt)
{
    const TLevelRun& run = RunLevels();
    ASSERT_FALSE(run.frame.empty()) << "the level's resources never loaded";
    EXPECT_LT(run.sawmillCameraX, 0.0f);
    const int x = static_cast<int>(run.sawmillScreen[0]), y = static_cast<int>(run.sawmillScreen[1]);
    ASSERT_GT(x, run.width / 2);
    ASSERT_LT(x, run.width - 8);
    ASSERT_GT(y, 8);
    ASSERT_LT(y, run.height - 8);
    // Mean red minus mean green over a small square: the hall's planks and
    // roof are red-brown, grass and leaves green.
    const auto redOverGreen = [&run](int cx, int cy) {
        int difference = 0;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
            {
                const uint32_t pixel = run.frame[static_cast<size_t>(cy + dy) * run.width + (cx + dx)];
                difference += static_cast<int>((pixel >> 16) & 0xFF) - static_cast<int>((pixel >> 8) & 0xFF);
            }
        return difference / 81;
    };
    EXPECT_GT(redOverGreen(x, y), 0);
    EXPECT_LT(redOverGreen(run.width - 1 - x, y), 0);
}

// The level's starting preset names the engine's haze texture, so the haze
// pass draws and keeps its switch on.
TEST(LevelLoadTest, TutorialOneDrawsTheHazeOfItsStartingPreset)
{
    const TLevelRun& run = RunLevels();
    ASSERT_FALSE(run.frame.empty()) << "the level's resources never loaded";
    EXPECT_EQ(run.hazeTexture, "Texture_haze");
    EXPECT_EQ(run.hazeSwitch, 1);
}

// The round-trip level's sky stands on its node with its sun, clouds and
// stars, its light the sun's: the level keeps one sunlight.
TEST(LevelLoadTest, TheRoundTripLevelsSkyDrivesItsOneSunlight)
{
    const TLevelRun& run = RunLevels();
    ASSERT_TRUE(run.roundTrip.loaded);
    const TSkyNote& sky = run.roundTripSky;
    ASSERT_EQ(sky.atmospheres, 1);
    EXPECT_EQ(sky.mode, TAtmosphere::ModeDynamic);
    EXPECT_EQ(sky.node, "Sky");
    EXPECT_TRUE(sky.nodeEnabled);
    EXPECT_TRUE(sky.sun);
    EXPECT_EQ(sky.clouds, 4);
    EXPECT_EQ(sky.rainClouds, 2);
    EXPECT_EQ(sky.stars, 6);
    EXPECT_EQ(sky.lightNode, "Sun");
    EXPECT_EQ(sky.directionalLights, 1);
    EXPECT_EQ(sky.lightsOnSkyLightNode, 1);
}

// The menu's repository, loaded by the program's start-up, carries the
// menu emitters too: the menu's ambience plays at them.
TEST(LevelLoadTest, TheMenusAmbiencePlaysAtItsEmitters)
{
    const TLevelRun& run = RunLevels();
    ASSERT_EQ(run.result, 0);
    EXPECT_TRUE(run.menuAtStart);
    EXPECT_EQ(run.startMenuEmitters, 24);
    const std::vector<std::pair<std::string, int>> ambience = {{"Ambient01", 16}, {"Ambient02", 18}, {"Ambient03", 22}};
    EXPECT_EQ(run.startSoundsAtEmitters, ambience);
}

// The shipped site's reverb zone holds the camera: the forest's reverb.
TEST(LevelLoadTest, TutorialOnesListenerHearsTheForestsReverbZone)
{
    const TLevelRun& run = RunLevels();
    ASSERT_FALSE(run.frame.empty()) << "the level's resources never loaded";
    EXPECT_EQ(run.reverbZoneHeard, "ForestReverb");
    EXPECT_EQ(run.reverbApplied, TXAudio2SoundManager::PresetIndexOf(TName("Forest")));
}

// Every post effect on (the run's log holds no error line, above): film
// grain changes pixels all over the picture.
TEST(LevelLoadTest, FilmGrainChangesTutorialOnesFrameAllOver)
{
    const TLevelRun& run = RunLevels();
    ASSERT_FALSE(run.plainFrame.empty()) << "the frames with every effect on were never read";
    ASSERT_EQ(run.grainFrame.size(), run.plainFrame.size());
    size_t changed = 0;
    for (size_t i = 0; i < run.plainFrame.size(); ++i)
        changed += (run.grainFrame[i] & 0xFFFFFF) != (run.plainFrame[i] & 0xFFFFFF);
    EXPECT_GT(changed, run.plainFrame.size() / 4);
}


// One row of the level builder's README table of the levels' weather, time
// of day and effects.
struct TLookRow
{
    std::string level;
    bool rainCycle = false;
    float next = 0.0f, rain = 0.0f;
    float timeOfDay = 0.0f, haze = 0.0f, hazeColor[3] = {}, clouds = 0.0f;
    bool depthOfField = false;
    bool shelter = false, heath = false;
};

std::vector<TLookRow> ReadLookTable()
{
    std::ifstream readme(std::string(QUELLARY_CONTENT_ROOT) + "/../tools/level-builder/README.md");
    std::vector<TLookRow> rows;
    for (std::string line; std::getline(readme, line);)
    {
        if (line.rfind("| `level", 0) != 0)
            continue;
        std::vector<std::string> cells;
        std::istringstream parts(line.substr(1));
        for (std::string cell; std::getline(parts, cell, '|');)
            cells.push_back(cell.substr(1, cell.size() - 2));
        if (cells.size() != 8)
            continue;
        TLookRow row;
        row.level = cells[0].substr(1, cells[0].size() - 2);
        row.rainCycle = cells[1] != "clear";
        if (row.rainCycle)
            std::sscanf(cells[1].c_str(), "rain cycle: clouds after %f s, rain %f s", &row.next, &row.rain);
        row.timeOfDay = std::stof(cells[2]);
        row.haze = std::stof(cells[3]);
        std::sscanf(cells[4].c_str(), "%f,%f,%f", &row.hazeColor[0], &row.hazeColor[1], &row.hazeColor[2]);
        row.clouds = std::stof(cells[5]);
        row.depthOfField = cells[6] == "on";
        row.shelter = cells[7].find("a shelter") != std::string::npos;
        row.heath = cells[7].find("heath") != std::string::npos;
        rows.push_back(row);
    }
    return rows;
}

TEST(LevelLoadTest, EveryBuiltLevelCarriesTheWeatherTimeOfDayAndEffectsTheReadmeTableGives)
{
    const TLevelRun& run = RunLevels();
    ASSERT_EQ(run.result, 0);
    const std::vector<TLookRow> rows = ReadLookTable();
    ASSERT_EQ(rows.size(), std::size(LevelFiles));
    std::set<std::string> systems;
    for (const TLookRow& row : rows)
    {
        SCOPED_TRACE(row.level);
        ASSERT_EQ(run.looks.count(row.level), 1u);
        const TLevelLook& look = run.looks.at(row.level);
        EXPECT_EQ(look.rainCycle, row.rainCycle);
        EXPECT_EQ(look.drops, row.rainCycle);
        if (row.rainCycle)
        {
            EXPECT_FLOAT_EQ(look.nextWeatherChange, row.next);
            EXPECT_FLOAT_EQ(look.rainTime, row.rain);
            // The sawmill's roof, and the shelter's.
            EXPECT_EQ(look.roofedAreas, row.shelter ? 2 : 1);
        }
        EXPECT_FLOAT_EQ(look.timeOfDay, row.timeOfDay);
        EXPECT_FLOAT_EQ(look.haze, row.haze);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(look.hazeColor[k], row.hazeColor[k]) << k;
        EXPECT_FLOAT_EQ(look.clouds, row.clouds);
        EXPECT_EQ(look.depthOfField, row.depthOfField);
        EXPECT_TRUE(look.trails);
        EXPECT_EQ(look.vegetationMaterials, row.heath ? 2 : 0);
        if (row.rainCycle)
            systems.insert("rain");
        if (row.timeOfDay > 0.68f)
            systems.insert("dusk");
        if (row.haze > 0.005f)
            systems.insert("haze");
        if (row.depthOfField)
            systems.insert("depth of field");
        if (row.heath)
            systems.insert("slot 9");
        if (row.shelter)
            systems.insert("shelter");
        if (row.level.rfind("level_tutorial", 0) == 0)
        {
            EXPECT_FALSE(row.rainCycle) << "the tutorials stay clear";
        }
    }
    EXPECT_EQ(systems.size(), 6u);
}

TEST(LevelLoadTest, TheRoundTripLevelsWeatherRoofsEffectsAndTrailsStandInTheGamesManagers)
{
    const TLevelRun& run = RunLevels();
    ASSERT_EQ(run.looks.count("roundtrip"), 1u);
    const TLevelLook& look = run.looks.at("roundtrip");
    EXPECT_TRUE(look.rainCycle);
    EXPECT_TRUE(look.drops);
    // The sawmill's roof and the shelter.
    EXPECT_EQ(look.roofedAreas, 2);
    EXPECT_FLOAT_EQ(look.haze, 0.02f);
    EXPECT_FLOAT_EQ(look.hazeColor[0], 0.5f);
    EXPECT_FLOAT_EQ(look.hazeColor[1], 0.4f);
    EXPECT_FLOAT_EQ(look.hazeColor[2], 0.3f);
    EXPECT_FLOAT_EQ(look.clouds, 0.5f);
    EXPECT_TRUE(look.depthOfField);
    EXPECT_TRUE(look.trails);
}

} // namespace
