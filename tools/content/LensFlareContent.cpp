/*
 * Fills the lens-flare and terrain managers of the running program from plain values. Flares are
 * first all made in the content's vector, then hung on their nodes, and last given to the manager
 * as one array. Nodes and manager are handed addresses inside that vector, so it must not be
 * resized afterwards. The terrain settings are independent of the flares and go over as a single
 * block.
 */
#include "tools/content/LensFlareContent.h"

#include "core/cluster/TCluster.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/effects/TLensFlareManager.h"
#include "qgame/terrain/TTerrainManager.h"
#include "tools/content/TextureContent.h"

namespace {

// Fails on a missing node before any field is written. An empty texture name is valid and leaves
// the flare without a texture, while a name that finds no handle is an error.
bool MakeFlare(const std::string& file, const TLensFlareSource& source, TNode* node, TLensFlare& flare,
               TContentError& error)
{
    if (!node)
        return FailContent(error, file, source.line, "a lens flare has no node");
    flare.facingMode = source.facingMode;
    flare.blendMode = source.blendMode;
    flare.color = source.color;
    flare.width = source.width;
    flare.height = source.height;
    flare.testSize = source.testSize;
    flare.testOffset = source.testOffset;
    flare.fadeInTime = source.fadeInTime;
    flare.fadeOutTime = source.fadeOutTime;
    flare.fullCone = source.fullCone;
    flare.zeroCone = source.zeroCone;
    flare.pNode = node;
    flare.pTexture = nullptr;
    if (source.texture.empty())
        return true;
    const TClusterHandle handle = FindTextureHandle(source.texture);
    if (handle.IsNull())
        return FailContent(error, file, source.line, "no texture has the user id '" + source.texture + "'");
    flare.pTexture = static_cast<TTexture*>(g_Cluster->GetObject(handle));
    return true;
}

} // namespace

bool BuildLensFlares(const std::string& file, const std::vector<TNode*>& lamps, const TLensFlareSource& lamp,
                     TNode* sun, const TLensFlareSource& sunFlare, TLensFlareContent& content, TContentError& error)
{
    if (!g_LensFlareManager || !g_Cluster)
        return FailContent(error, file, 0, "the program has no lens-flare manager");
    // Sized once: the nodes keep pointers to the records.
    content.flares = std::vector<TLensFlare>(lamps.size() + (sun ? 1 : 0));
    for (size_t i = 0; i < lamps.size(); ++i)
    {
        if (!MakeFlare(file, lamp, lamps[i], content.flares[i], error))
            return false;
    }
    // The sun's flare has the extra last element, so back() is never a lamp's record here. Without
    // a sun the vector holds lamp flares only.
    if (sun && !MakeFlare(file, sunFlare, sun, content.flares.back(), error))
        return false;
    // Done only once every flare was made, so a missing node or texture leaves all the nodes'
    // object lists unchanged.
    for (TLensFlare& flare : content.flares)
        flare.pNode->AddObject(&flare);
    g_LensFlareManager->SetArray(TLensFlare::TypeId, content.flares.empty() ? nullptr : content.flares.data(),
                                 static_cast<int32_t>(content.flares.size()));
    return true;
}

bool BuildTerrainSettings(const std::string& file, const std::vector<TVector>& vectors, TContentError& error)
{
    if (!g_TerrainManager)
        return FailContent(error, file, 0, "the program has no terrain manager");
    // The block's size passed below is fixed and doesn't follow the vector, so the count has to
    // match before its data is handed over.
    if (vectors.size() != static_cast<size_t>(TTerrainManager::VectorCount))
        return FailContent(error, file, 0,
                           "the terrain settings hold " + std::to_string(vectors.size()) + " vectors (48 expected)");
    // SetBlock returns 0 on success, which skips the error; otherwise FailContent records it and
    // its false becomes the result.
    return g_TerrainManager->SetBlock(0, vectors.data(), TTerrainManager::BlockSize) == 0 ||
           FailContent(error, file, 0, "the terrain settings were refused");
}
