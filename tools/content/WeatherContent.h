#pragma once
// A level's rain, built from plain values into the running program's
// managers: the drop texture "Texture_raindrop" painted from its picture
// file (content/weather/drops.txt) into the texture manager (its bytes into
// the repository), the weather manager's settings block with the level's
// current weather, and one roofed area (TWeatherOcclusionBox) on each given
// node, hung on it so the node's object list carries it. The level's
// cluster image is then saved from the managers; the same values give the
// same bytes.
//
// The current settings' texture id becomes the drop texture's. A picture
// file without "Texture_raindrop", a roofed area without a node or with a
// size of 0 or less are refused.

#include "qgame/weather/TWeatherOcclusionBox.h"
#include "qgame/weather/TWeatherSettings.h"
#include "tools/content/RepositoryBuilder.h"
#include "tools/content/ShaderContent.h"

#include <string>
#include <vector>

class TNode;

struct TWeatherBoxSource
{
    TNode* node = nullptr;
    // Half extents along the node's axes.
    float sizeX = 1.0f;
    float sizeY = 1.0f;
    float sizeZ = 1.0f;
    // Where the values came from, for errors (0: unknown).
    int line = 0;
};

struct TWeatherContent
{
    // The records the manager's array refers to until the image is saved.
    std::vector<TWeatherOcclusionBox> boxes;
};

// The user id of the drop texture.
inline constexpr const char* WeatherDropTexture = "Texture_raindrop";

// Fills the texture and weather managers; false with the first error,
// reported against picturePath or file (the level's source). An empty
// picturePath paints nothing: the drop texture was made with the engine's
// content (TEngineContent::addedPictures).
bool BuildWeather(const std::string& picturePath, const std::string& file, const TWeatherSettings& current,
                  const std::vector<TWeatherBoxSource>& boxes, RepositoryBuilder& repository,
                  TWeatherContent& content, TContentError& error);
