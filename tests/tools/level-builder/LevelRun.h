#pragma once
// The program's own start-up in this process, once for all the tests of
// this binary: the shipped start-up script on a copy of the shipped data,
// with the built level repositories under data/ and a level of the tests'
// own. Its "Test" manager loads each repository in turn as the console's
// resource.load would, notes what the game's managers hold right after the
// round-trip level's load, waits (on the resources' states, at most a
// bounded number of frames) until tutorial 1, loaded last, is drawn
// complete, reads that frame back and closes the window.
#include "game/logic/TGameParameters.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What the managers held right after the round-trip level loaded.
struct TRoundTrip
{
    bool loaded = false;
    TGameParameters parameters;
    // Per expected node name: found, with a mesh drawing on it.
    std::map<std::string, bool> nodes;
    std::map<std::string, bool> meshes;
    int directionalLights = 0;
    bool sunInActiveSceneSet = false;
    std::string cameraNode;
    bool viewportsDrawnByManager = false;
    // The trees: their count, the first one's props' nodes and the parts
    // its props' instances name.
    int trees = 0;
    std::string standingNode;
    std::string lyingNode;
    bool lyingNodeEnabled = true;
    int cuttableTrees = 0;
    std::map<std::string, bool> standingParts;
    std::map<std::string, bool> lyingParts;
    int branches = 0;
    // A ray straight down through (0, 100, 0) one update after the load.
    bool groundHit = false;
    std::string groundHitNode;
    float groundHitNormalY = 0.0f;
};

struct TLevelRun
{
    int result = -1;
    std::string log;
    // The repositories loaded, in order, with LoadRepository's result.
    std::vector<std::pair<std::string, int>> loads;
    TRoundTrip roundTrip;
    // Tutorial 1's frame once its resources were loaded; empty when they
    // never were within the bound.
    std::vector<uint32_t> frame;
    int width = 0;
    int height = 0;
};

// The round-trip level's source: one statement of each kind the builder
// knows. Written to "level7.level" beside a copy of the shipped content.
extern const char* const RoundTripSource;

const TLevelRun& RunLevels();
