#pragma once
// A level's dynamic sky, built from a readable description (content/
// atmosphere/sky.txt) into the running program's managers: the atmosphere
// (mode 3) on the sky node with its dome, shaders, pictures and colour keys;
// the sun, cloud, rain-cloud, star and other sky elements; the sprite
// templates and the vertex pool whose vertices and template table go into
// the repository; and the directional light on the light node, which the
// sky turns and colours with the time of day: the one the node carries
// (content.light stays empty) or a new one, the light manager's only light. The dome mesh,
// the shaders and the pictures must already be in the program's managers:
// the engine's content builds them when the atmosphere folder is one of its
// added folders. The level's cluster image is then saved from the managers;
// the same description gives the same bytes.

#include "engine/render/scene/TLight.h"
#include "qgame/atmosphere/TAtmosphere.h"
#include "qgame/atmosphere/TAtmosphereVertexPool.h"
#include "qgame/atmosphere/TSkyElement.h"
#include "tools/content/RepositoryBuilder.h"
#include "tools/content/ShaderContent.h"

#include <memory>
#include <string>
#include <vector>

class TNode;

struct TSkyContent
{
    // The records the managers' arrays refer to until the image is saved
    // (sized once: the nodes and the atmosphere point into them).
    std::unique_ptr<TAtmosphere> sky;
    std::vector<TSkyElement> elements;
    std::vector<TSkyElementTemplate> templates;
    std::unique_ptr<TAtmosphereVertexPool> pool;
    std::unique_ptr<TLight> light;
};

// Fills the atmosphere and light managers; false with the first error,
// reported against path.
bool BuildSky(const std::string& path, TNode* skyNode, TNode* lightNode, RepositoryBuilder& repository,
              TSkyContent& content, TContentError& error);

// The names of the records the description points the sky at (its dome,
// shaders and pictures), which the atmosphere reaches through its pointers:
// a level may drop their user ids, of which an image holds at most 256.
bool SkyRecordNames(const std::string& path, std::vector<std::string>& names, TContentError& error);
