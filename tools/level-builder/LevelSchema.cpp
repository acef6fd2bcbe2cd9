#include "tools/level-builder/LevelSchema.h"

namespace {

using S = TLevelValue::TSort;

const std::vector<TLevelStatementRule>& Rules()
{
    static const std::vector<TLevelStatementRule> rules = {
        // The level's parameters block (daytime: the time of day the level
        // starts at, 0 to 1 from midnight); eye and look place the main camera.
        {"level",
         {{"code", S::Integer, true},
          {"type", S::Integer, true},
          {"logs", S::Integer, false},
          {"trees", S::Integer, false},
          {"chips", S::Integer, false},
          {"time", S::Real, false},
          {"daytime", S::Real, false},
          {"machine", S::Integer, false},
          {"camera", S::Integer, false},
          {"eye", S::Vector, false},
          {"look", S::Vector, false}}},
        // A square heightfield of cells x cells quads, size wide, centred on
        // the origin; height scales the noise.
        {"terrain",
         {{"size", S::Real, true},
          {"cells", S::Integer, true},
          {"height", S::Real, false},
          {"seed", S::Integer, false},
          {"octaves", S::Integer, false},
          {"frequency", S::Real, false}}},
        {"sawmill", {{"position", S::Vector, true}, {"yaw", S::Real, false}}},
        // One tree, and count trees spread over a disc (named NAME_1 ...).
        // branches: the loose branch bodies of the lying trees.
        {"tree",
         {{"name", S::Text, true},
          {"position", S::Vector, true},
          {"cuttable", S::Integer, false},
          {"branches", S::Integer, false},
          {"lying", S::Real, false}}},
        {"forest",
         {{"name", S::Text, true},
          {"center", S::Vector, true},
          {"radius", S::Real, true},
          {"count", S::Integer, true},
          {"seed", S::Integer, false},
          {"cuttable", S::Integer, false},
          {"branches", S::Integer, false}}},
        // One bush, and count bushes spread over a disc.
        {"bush", {{"position", S::Vector, true}}},
        {"bushes",
         {{"center", S::Vector, true}, {"radius", S::Real, true}, {"count", S::Integer, true}, {"seed", S::Integer, false}}},
        // The level's sound groups below "/master", and its sounds: generated
        // data in a group of the level (the master group unless given),
        // placed on a node of their own.
        {"group", {{"name", S::Text, true}}},
        {"sound",
         {{"name", S::Text, true},
          {"position", S::Vector, true},
          {"group", S::Text, false},
          {"frequency", S::Real, false},
          {"noise", S::Real, false},
          {"length", S::Integer, false},
          {"loop", S::Integer, false},
          {"volume", S::Real, false},
          {"seed", S::Integer, false}}},
        // A reverb zone: the sound manager's preset heard within radius
        // metres of its place, until the listener is farther than outer.
        {"reverb",
         {{"name", S::Text, true},
          {"position", S::Vector, true},
          {"preset", S::Text, true},
          {"radius", S::Real, true},
          {"outer", S::Real, false}}},
        // The pool of logs the sawmill releases, behind the sawmill.
        {"logs", {{"count", S::Integer, true}}},
        // The sun's directional light: the direction it shines in, its
        // colour and the ambient colour added to every surface.
        {"sun", {{"direction", S::Vector, true}, {"color", S::Vector, false}, {"ambient", S::Vector, false}}},
        // The ground vegetation's description, relative to the source's
        // folder.
        {"vegetation", {{"file", S::Text, true}}},
        // The dynamic sky's description, relative to the source's folder.
        {"sky", {{"file", S::Text, true}}},
        // The weather cycle: the drops' picture file, relative to the
        // source's folder (its shader beside it), and the cycle's timings in
        // seconds: clear sky before the first turn, clouding over, the rain
        // coming and going, raining; firstrain 0 lets the first turn clear up.
        {"weather",
         {{"file", S::Text, true},
          {"next", S::Real, false},
          {"clouding", S::Real, false},
          {"transition", S::Real, false},
          {"rain", S::Real, false},
          {"firstrain", S::Integer, false}}},
        // A shelter on four posts at position, turned by yaw degrees, size
        // its full width, height and length: no rain falls under it.
        {"roof", {{"position", S::Vector, true}, {"size", S::Vector, true}, {"yaw", S::Real, false}}},
        // The level's clear-weather look: the distance haze's density and
        // colour, the sky's cloud density, depth of field on or off.
        {"effects",
         {{"haze", S::Real, false}, {"hazecolor", S::Vector, false}, {"clouds", S::Real, false}, {"dof", S::Integer, false}}},
        // The projectile trails' picture file, relative to the source's
        // folder.
        {"trails", {{"file", S::Text, true}}},
        // The cutter on the ground, turned by yaw degrees (at 0 it faces
        // -z); presets: its orbit camera's arm offsets, "x,y,z x,y,z ...".
        {"cutter", {{"position", S::Vector, true}, {"yaw", S::Real, false}, {"presets", S::Text, false}}},
        // The feller on the ground, likewise.
        {"feller", {{"position", S::Vector, true}, {"yaw", S::Real, false}, {"presets", S::Text, false}}},
        // The puller likewise, its arm behind it.
        {"puller", {{"position", S::Vector, true}, {"yaw", S::Real, false}, {"presets", S::Text, false}}},
        // The lifter likewise, its arm and grab before it.
        {"lifter", {{"position", S::Vector, true}, {"yaw", S::Real, false}, {"presets", S::Text, false}}},
        // The log truck likewise, its trailer behind it; path1 and path2:
        // the way to the loading place and the way to the delivery point
        // (its last point), "x,y,z x,y,z ...", y over the ground.
        {"truck",
         {{"position", S::Vector, true},
          {"yaw", S::Real, false},
          {"presets", S::Text, false},
          {"path1", S::Text, true},
          {"path2", S::Text, true}}},
        // A log crane: the sawmill crane "SawmillCrane1" on the ground at
        // position, turned by yaw degrees, or the truck crane "Crane" on
        // the truck's trailer (position and yaw not used); presets: its
        // orbit camera's arm offsets.
        {"crane",
         {{"name", S::Text, true}, {"position", S::Vector, false}, {"yaw", S::Real, false}, {"presets", S::Text, false}}},
        // The chip truck likewise, its trailer behind it.
        {"chiptruck", {{"position", S::Vector, true}, {"yaw", S::Real, false}, {"presets", S::Text, false}}},
        // The chip factory, a shed the truck drives through along its -z,
        // turned by yaw degrees, and the chip machine at machine, under
        // which the truck parks heading its -z (machineyaw degrees);
        // presets: the factory's orbit camera's arm offsets.
        {"factory",
         {{"position", S::Vector, true},
          {"machine", S::Vector, true},
          {"yaw", S::Real, false},
          {"machineyaw", S::Real, false},
          {"presets", S::Text, false}}},
        // The 16 players on foot, hidden in a row from position until one
        // steps out of a machine, and the view over a felled tree.
        {"player", {{"position", S::Vector, false}}},
    };
    return rules;
}

} // namespace

const TLevelKeyRule* TLevelStatementRule::FindKey(const std::string& key) const
{
    for (const TLevelKeyRule& rule : keys)
        if (key == rule.key)
            return &rule;
    return nullptr;
}

const TLevelStatementRule* FindLevelStatementRule(const std::string& kind)
{
    for (const TLevelStatementRule& rule : Rules())
        if (kind == rule.kind)
            return &rule;
    return nullptr;
}
