#pragma once
// A level's ground vegetation, built from a readable description
// (content/vegetation/NAME.txt) into the running program's managers: the
// vegetation block (memory key 122) with its texture, materials, position
// scale and shader vectors; the plant meshes (crossed upright quads drawn
// with a level material) and the patch meshes scattered over one 20-metre
// cell; the areas that carry the patches over the ground grid; prop-data
// records of plants; and the clusters of packed instances (their bytes in
// the repository), each drawn by a proxy on a node of its own. The level's
// cluster image is then saved from the managers; the same description gives
// the same bytes.
//
// The description, one line each, '#' starting a comment:
//
//     texture NAME                 the block's texture (a texture's name)
//     materials NAME...            materials that receive it in slot 9
//     scale S                      packed positions are multiples of S
//     vector1 X Y Z W, vector2 X Y Z W, height H   the shaders' values
//     plant NAME MATERIAL WIDTH HEIGHT   a plant mesh drawn with MATERIAL
//     record NAME PLANT...         a prop-data record of up to 8 plants
//     patch PLANT COUNT SEED       an area mesh: COUNT plants over a cell
//                                  (up to 4 patches)
//     areas COUNT                  the areas (the grid uses up to 225)
//     field RECORD X Z RADIUS COUNT SEED   a cluster of COUNT instances
//                                  of the record over the disc, on the
//                                  ground
//
// The materials must already be in the program's material manager and the
// texture in its texture manager; the meshes are made after everything
// else of the level, since making them moves the mesh arrays.

#include "qgame/vegetation/TPropDataRender.h"
#include "qgame/vegetation/TVegetationArea.h"
#include "qgame/vegetation/TVegetationCluster.h"
#include "qgame/vegetation/TVegetationClusterProxy.h"
#include "tools/content/RepositoryBuilder.h"
#include "tools/content/ShaderContent.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TNode;
class TResource;
struct TRenderQueue;
struct TVertexFormat;

struct TVegetationPlace
{
    // A fresh root node of the level, enabled, at the identity; null when
    // the level has no room.
    std::function<TNode*(const std::string& name)> addNode;
    // The ground's height under a point.
    std::function<float(float x, float z)> groundHeight;
    // The queue the areas, proxies and plants draw in.
    TRenderQueue* queue = nullptr;
    // The engine's "mesh" vertex format.
    const TVertexFormat* format = nullptr;
    // Receives the mesh data made, each holding its material, for the
    // image's resource links; null when the caller gathers none.
    std::vector<TResource*>* linked = nullptr;
};

struct TVegetationContent
{
    // The records the manager's arrays refer to until the image is saved
    // (sized once: nodes and proxies point into them).
    std::unique_ptr<TVegetationArea[]> areas;
    std::unique_ptr<TVegetationCluster[]> clusters;
    std::unique_ptr<TVegetationClusterProxy[]> proxies;
    std::unique_ptr<TPropDataRender[]> records;
};

// The user-visible maximum of areas a description may ask for.
inline constexpr int MaxVegetationAreas = 225;

// Fills the vegetation, mesh and node managers and the repository; false
// with the first error, reported against path.
bool BuildVegetation(const std::string& path, const TVegetationPlace& place, RepositoryBuilder& repository,
                     TVegetationContent& content, TContentError& error);
