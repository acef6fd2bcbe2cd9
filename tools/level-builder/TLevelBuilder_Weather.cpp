// The level's weather and look: the "weather" statement's cycle timings
// (the game parameters' block) with the drops and the roofed areas of the
// dynamic weather, the "roof" shelters, the "effects" statement's
// clear-weather look applied to the post-effect presets, and the "trails"
// statement's projectile trail texture and material.
#include "tools/level-builder/TLevelBuilder.h"

#include "game/logic/TGameLogicManager.h"
#include "qgame/effects/TEffectsManager.h"
#include "qgame/weather/TDynamicWeatherManager.h"
#include "tools/content/EffectsContent.h"
#include "tools/content/TrailContent.h"
#include "tools/content/WeatherContent.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// The file a statement names, relative to its source's folder.
std::string StatementFile(const TLevelStatement& statement)
{
    // An absolute name in the statement replaces the folder, as path joining does. The result is
    // not normalised: "../weather/rain.txt" named in content/levels/a.level gives
    // content/levels/../weather/rain.txt.
    return (std::filesystem::path(statement.file).parent_path() / statement.Text("file", "")).string();
}

// Quotes the value as it was written, or an empty one when the statement lacks the key, so callers
// can report a key that failed through its fallback.
bool FailKey(TContentError& error, const TLevelStatement& statement, const std::string& key)
{
    const TLevelValue* value = statement.Find(key);
    return FailContent(error, statement.file, statement.line,
                       "bad value '" + (value ? value->text : std::string()) + "' for '" + key + "'");
}

// The key's real, when given, within [low, high]; false when out of it.
bool RealIn(const TLevelStatement& statement, const std::string& key, double low, double high, float& out)
{
    // An absent key leaves out untouched, so whatever the caller had there stands as the default.
    if (!statement.Find(key))
        return true;
    const double value = statement.Real(key, 0.0);
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too. The
    // test runs on the double, before the narrowing to float.
    if (!(value >= low && value <= high))
        return false;
    out = static_cast<float>(value);
    return true;
}

// The presets the weather cycle turns to; a level without weather carries
// neither.
bool IsWeatherPreset(const TEffectSettings& preset)
{
    return preset.name == TName("Effects_Cloud").Value() || preset.name == TName("Effects_Rain").Value();
}

// A shelter's posts and roof boards.
constexpr float RoofPost = 0.3f;
// The boards' thickness comes off the shelter's height, and the posts fill what is left.
constexpr float RoofBoards = 0.3f;

// A day of cycle timings at most, in seconds.
constexpr double LongestTiming = 86400.0;

} // namespace

// Works on the parsed statements alone, before a builder exists, because the folder has to be
// known when the common content is built. The first weather statement decides; an empty result
// means there is none.
std::string TLevelBuilder::WeatherFolder(const std::vector<TLevelStatement>& statements)
{
    for (const TLevelStatement& statement : statements)
        if (statement.kind == "weather")
            return std::filesystem::path(StatementFile(statement)).parent_path().string();
    return std::string();
}

// Lists the files in the order they first appear, so the same source gives the same list. A file
// named by both a weather and a trails statement is listed once; the comparison is of joined path
// strings, so two spellings of one file count as two.
std::vector<std::string> TLevelBuilder::PictureFiles(const std::vector<TLevelStatement>& statements)
{
    std::vector<std::string> files;
    for (const TLevelStatement& statement : statements)
        if ((statement.kind == "weather" || statement.kind == "trails") &&
            std::find(files.begin(), files.end(), StatementFile(statement)) == files.end())
            files.push_back(StatementFile(statement));
    return files;
}

bool TLevelBuilder::_Weather(const TLevelStatement& statement, TContentError& error)
{
    if (!_Name(statement, "weather", error))
        return false;
    // The order in the source matters: the timings below are written over the parameters, so the
    // level statement has to come first.
    if (std::find(names.begin(), names.end(), "level") == names.end())
        return FailContent(error, statement.file, statement.line, "missing statement 'level'");
    // The cycle runs on the game parameters the level statement set.
    TGameParameters& parameters = g_GameLogicManager->parameters;
    // Each key is paired with the field it writes. A key left out keeps the value the field
    // already has.
    const std::pair<const char*, float*> timings[] = {{"next", &parameters.nextweatherchange},
                                                      {"clouding", &parameters.cloudtransition},
                                                      {"transition", &parameters.raintransition},
                                                      {"rain", &parameters.raintime}};
    for (const auto& [key, field] : timings)
        if (!RealIn(statement, key, 0.0, LongestTiming, *field))
            return FailKey(error, statement, key);
    const int64_t firstRain = statement.Integer("firstrain", 1);
    if (firstRain != 0 && firstRain != 1)
        return FailKey(error, statement, "firstrain");
    parameters.rainnext = static_cast<int32_t>(firstRain);
    // The copy outlives the parsing: _MakeWeather and ApplyEffects take a non-empty kind as the
    // sign that the level has weather, and _MakeWeather reports faults at its file and line.
    weatherStatement = statement;
    return true;
}

// Takes the box's centre, its yaw in radians and its half extents. Areas are only gathered here;
// _MakeWeather turns them into nodes later, so they may be added before or after the weather
// statement, and without one they are never used.
void TLevelBuilder::_AddRoofedArea(const float centre[3], float yaw, const float half[3])
{
    TRoofedArea area{};
    std::copy(centre, centre + 3, area.centre);
    area.yaw = yaw;
    std::copy(half, half + 3, area.half);
    roofedAreas.push_back(area);
}

bool TLevelBuilder::_Roof(const TLevelStatement& statement, TContentError& error)
{
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    float position[3], size[3];
    statement.Vector("position", zero, position);
    statement.Vector("size", zero, size);
    // A missing size falls back to zeros, which this test refuses, so the key is needed even
    // though it is read with a fallback.
    for (float extent : size)
        if (!(extent > 0.0f && extent <= 1000.0f))
            return FailKey(error, statement, "size");
    // The source gives degrees; the node and the roofed area both take radians.
    const float yaw = static_cast<float>(statement.Real("yaw", 0.0) * 3.14159265358979 / 180.0);
    // The written y is a height above the terrain at that x and z, so 0 stands the shelter on the
    // ground.
    position[1] += terrain.HeightAt(position[0], position[2]);
    const std::string name = "Roof_" + std::to_string(++roofCount);
    const int node = _AddNode(name, position, yaw, false);
    if (node < 0)
        return FailContent(error, statement.file, statement.line, "more than 4096 nodes");

    // Four posts at the corners and the boards on them, the boards' top at
    // the full height.
    TMeshSource mesh{"MeshData_level_" + name, {}};
    TPart posts{{}, "planks"}, boards{{}, "roof"};
    // For a size of 6,3,4 the posts are 2.7 high and stand at x = ±2.85 and z = ±1.85. Half a
    // post's width, 0.15, then brings their outer faces flush with the roof's edges at 3 and 2,
    // and the boards fill the height from 2.7 to 3.
    const float post[3] = {RoofPost, size[1] - RoofBoards, RoofPost};
    for (const float sx : {-0.5f, 0.5f})
        for (const float sz : {-0.5f, 0.5f})
        {
            const float at[3] = {sx * (size[0] - RoofPost), 0.0f, sz * (size[2] - RoofPost)};
            posts.geometry.AddBox(post, at);
        }
    const float board[3] = {size[0], RoofBoards, size[2]}, boardAt[3] = {0.0f, size[1] - RoofBoards, 0.0f};
    boards.geometry.AddBox(board, boardAt);
    mesh.parts = {posts, boards};
    meshes.push_back(std::move(mesh));
    // The mesh was moved into meshes above, so its name is put together again rather than read
    // from it.
    _Draw("MeshData_level_" + name, node);

    // The sheltered box reaches from the shelter's base to the top of its boards: at a height of 3
    // its centre lies 1.5 above the base and its half height is 1.5. It shares the node's yaw, so
    // it turns with the mesh.
    const float centre[3] = {position[0], position[1] + size[1] * 0.5f, position[2]};
    const float half[3] = {size[0] * 0.5f, size[1] * 0.5f, size[2] * 0.5f};
    _AddRoofedArea(centre, yaw, half);
    return true;
}

// Only checks the values and keeps the statement. The presets do not exist yet at this point;
// ApplyEffects reads the same keys again once they are built, and relies on the ranges proved
// here.
bool TLevelBuilder::_Effects(const TLevelStatement& statement, TContentError& error)
{
    if (!_Name(statement, "effects", error))
        return false;
    // RealIn needs somewhere to write; here only its verdict counts.
    float unused = 0.0f;
    if (!RealIn(statement, "haze", 0.0, 1.0, unused))
        return FailKey(error, statement, "haze");
    if (!RealIn(statement, "clouds", 0.0, 1.0, unused))
        return FailKey(error, statement, "clouds");
    if (statement.Find("hazecolor"))
    {
        const float zero[3] = {0.0f, 0.0f, 0.0f};
        float color[3];
        statement.Vector("hazecolor", zero, color);
        for (float component : color)
            if (!(component >= 0.0f && component <= 1.0f))
                return FailKey(error, statement, "hazecolor");
    }
    const int64_t dof = statement.Integer("dof", 0);
    if (dof != 0 && dof != 1)
        return FailKey(error, statement, "dof");
    effectsStatement = statement;
    return true;
}

bool TLevelBuilder::_Trails(const TLevelStatement& statement, TContentError& error)
{
    if (!_Name(statement, "trails", error))
        return false;
    trailsStatement = statement;
    // Made before the level's own materials (making one moves the others);
    // its picture was painted with the engine's content.
    if (BuildTrailContent("", repository, error))
        return true;
    // An error without a file has no place of its own, so it is reported at the trails statement.
    // One that names a file keeps it.
    if (error.file.empty())
    {
        error.file = statement.file;
        error.line = statement.line;
    }
    return false;
}

bool TLevelBuilder::_MakeWeather(TContentError& error)
{
    if (weatherStatement.kind.empty())
        return true;
    std::vector<TWeatherBoxSource> boxes;
    for (const TRoofedArea& area : roofedAreas)
    {
        // The area's centre already includes the terrain height, so it goes to the node unchanged.
        // All these nodes share one name.
        const int node = _AddNode("RoofedArea", area.centre, area.yaw, false);
        if (node < 0)
            return FailContent(error, weatherStatement.file, weatherStatement.line, "more than 4096 nodes");
        // The box holds a pointer into nodes, so that storage must not move while the boxes are in
        // use.
        boxes.push_back({&nodes[node], area.half[0], area.half[1], area.half[2], weatherStatement.line});
    }
    // The clear sky the level starts under: no drops until the cycle's
    // presets raise the intensity.
    TWeatherSettings current = TWeatherSettings::Defaults();
    current.intensity = 0.0f;
    weather = std::make_unique<TWeatherContent>();
    if (BuildWeather("", weatherStatement.file, current, boxes, repository, *weather, error))
        return true;
    // A line already set by the failing step is more exact and is kept; 0 means none was given.
    error.line = error.line == 0 ? weatherStatement.line : error.line;
    return false;
}

// Runs after Build, which fills in the kept statements, and after the presets are read. It edits
// the presets in place, then hands them to the effects manager together with the starting one.
bool TLevelBuilder::ApplyEffects(TEffectsContent& effects, TContentError& error)
{
    const void* block = nullptr;
    int32_t size = 0;
    if (g_EffectsManager->GetBlock(0, &block, &size) != 0 || size != static_cast<int32_t>(sizeof(TEffectSettings)))
        return FailContent(error, "presets.txt", 0, "the effects manager holds no starting preset");
    // The name is copied out now, because block 0 is replaced at the end and the starting preset
    // must be found again by name among the edited ones.
    const uint32_t start = static_cast<const TEffectSettings*>(block)->name;
    if (weatherStatement.kind.empty())
        effects.presets.erase(std::remove_if(effects.presets.begin(), effects.presets.end(), IsWeatherPreset),
                              effects.presets.end());
    // Without an effects statement this is empty: each lookup misses and the presets keep their
    // own values.
    const TLevelStatement& look = effectsStatement;
    for (TEffectSettings& preset : effects.presets)
    {
        // Depth of field is set on all the remaining presets, so this stands before the test that
        // skips those other than "Effects".
        if (look.Find("dof"))
            preset.flags = look.Integer("dof", 0) != 0 ? preset.flags | TEffectSettings::FlagDepthOfField
                                                       : preset.flags & ~TEffectSettings::FlagDepthOfField;
        // The haze and clouds of the level's clear sky; the weather's own
        // presets keep theirs.
        if (preset.name != TName("Effects").Value())
            continue;
        preset.haze[0].x = static_cast<float>(look.Real("haze", preset.haze[0].x));
        if (look.Find("hazecolor"))
        {
            float color[3];
            // The present colour serves as the fallback; the fourth component is set to 1 whatever
            // it was.
            const float keep[3] = {preset.haze[3].x, preset.haze[3].y, preset.haze[3].z};
            look.Vector("hazecolor", keep, color);
            preset.haze[3] = TVector(color[0], color[1], color[2], 1.0f);
        }
        preset.atmosphere.x = static_cast<float>(look.Real("clouds", preset.atmosphere.x));
    }
    // Searched only after the erasing above, which shifts the presets and would leave an earlier
    // iterator invalid. A starting preset that was erased is caught here.
    const auto begin = std::find_if(effects.presets.begin(), effects.presets.end(),
                                    [start](const TEffectSettings& preset) { return preset.name == start; });
    if (begin == effects.presets.end())
        return FailContent(error, "presets.txt", 0, "the starting preset is one of the weather's");
    // The manager's array refers to this vector's storage, so effects must not grow or go away
    // until the managers' arrays are cleared.
    g_EffectsManager->SetArray(TEffectSettings::TypeId, effects.presets.data(),
                               static_cast<int32_t>(effects.presets.size()));
    // Block 0 gets the edited preset, so the starting look agrees with its entry in the array.
    g_EffectsManager->SetBlock(0, &*begin, static_cast<int32_t>(sizeof(TEffectSettings)));
    return true;
}
