#pragma once
// A level's lens flares and terrain settings, built from plain values into
// the running program's managers: one flare on each given lamp node and one
// on the sun node, hung on its node so the node's object list carries it,
// and the terrain block of 48 vectors. The level's cluster image is then
// saved from the managers; the same values give the same bytes.
//
// A flare's texture is named by the user id of a texture the program's
// texture manager already holds; an unknown id, a missing node and a block
// of another length are refused.

#include "core/math/TColor.h"
#include "core/math/TVector.h"
#include "qgame/effects/TLensFlare.h"
#include "tools/content/ShaderContent.h"

#include <string>
#include <vector>

class TNode;

struct TLensFlareSource
{
    int32_t facingMode = TLensFlare::FacingCamera;
    int32_t blendMode = 1;
    // User id; empty for none.
    std::string texture;
    TColor color{1.0f, 1.0f, 1.0f, 1.0f};
    float width = 1.0f;
    float height = 1.0f;
    float testSize = 1.0f;
    TVector testOffset{0.0f, 0.0f, 0.0f, 1.0f};
    float fadeInTime = 0.0f;
    float fadeOutTime = 0.0f;
    float fullCone = -1.0f;
    float zeroCone = -1.0f;
    // Where the values came from, for errors (0: unknown).
    int line = 0;
};

struct TLensFlareContent
{
    // The records the manager's array refers to until the image is saved.
    std::vector<TLensFlare> flares;
};

// Fills the flare manager: a lamp flare on every lamp node, then a sun
// flare on the sun node when there is one; false with the first error,
// reported against file.
bool BuildLensFlares(const std::string& file, const std::vector<TNode*>& lamps, const TLensFlareSource& lamp,
                     TNode* sun, const TLensFlareSource& sunFlare, TLensFlareContent& content, TContentError& error);

// Fills the terrain manager's block with the 48 vectors.
bool BuildTerrainSettings(const std::string& file, const std::vector<TVector>& vectors, TContentError& error);
