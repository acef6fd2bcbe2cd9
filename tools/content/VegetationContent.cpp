/*
 * Builds a level's vegetation from a text source: plants of crossed quads, patches of scattered
 * plants for the areas, and fields of packed imposter instances. The settings block goes in first,
 * then mesh data, then meshes, and last the records, areas and clusters that point at them. The
 * order in which meshes are created ties the steps together, since records and areas find theirs
 * by counting on from the first one made. Vertices, indices and instances go into the repository
 * as raw bytes, while the objects keep its id, an offset and a size.
 */
#include "tools/content/VegetationContent.h"

#include "core/cluster/TCluster.h"
#include "core/math/TBox.h"
#include "directx/render/meshes/TDxMeshData.h"
#include "engine/render/imposters/ImposterQuad.h"
#include "engine/render/imposters/TImposterManager.h"
#include "engine/render/materials/TMaterial.h"
#include "engine/render/materials/TMaterialManager.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/render/meshes/TMeshData.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/render/meshes/TMeshSurface.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/materials/TTextureManager.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/vegetation/TVegetationManager.h"
#include "tools/content/VegetationSource.h"
#include "tools/content/ZeroedRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The engine's "mesh" vertex: position, normal, texture coordinates.
struct TPlantVertex
{
    float position[3];
    float normal[3];
    float uv[2];
};
// Bytes() copies the vertices as they lie in memory, so padding or another field would shift
// everything the vertex format reads: 3 + 3 + 2 floats of 4 bytes make 32.
static_assert(sizeof(TPlantVertex) == 32, "the mesh vertex is 32 bytes");

// Grows by 16 vertices and 24 indices per plant: two quads, two sides, four corners and two
// triangles each. Indices are 16 bits wide and count from the start of the geometry, so one
// geometry can address 65536 vertices, which is 4096 plants.
struct TPlantGeometry
{
    std::vector<TPlantVertex> vertices;
    std::vector<uint16_t> indices;

    // Two upright quads crossing at right angles, each seen from both sides,
    // turned by yaw and scaled about the point (x, 0, z).
    void AddPlant(float width, float height, float x, float z, float yaw, float scale)
    {
        const float c = std::cos(yaw), s = std::sin(yaw);
        const float half = 0.5f * width * scale, top = height * scale;
        // The quads' directions along the ground: the turned x and z axes.
        const float axes[2][2] = {{c, -s}, {s, c}};
        for (const auto& axis : axes)
        {
            // The normal is the ground direction turned by a right angle. At yaw 0 the first quad
            // runs along x with normal (0, 0, 1), the second along z with normal (-1, 0, 0).
            const float nx = -axis[1], nz = axis[0];
            for (float side : {1.0f, -1.0f})
            {
                // Taken before the corners are added, so that the indices 0 to 3 below refer to
                // this side's own four vertices. The sides cannot share vertices because their
                // normals are opposite.
                const auto base = static_cast<uint16_t>(vertices.size());
                // Offset along the quad, height and u of each corner, running round the quad from
                // the bottom at -half.
                const float corners[4][3] = {{-half, 0.0f, 0.0f}, {half, 0.0f, 1.0f}, {half, top, 1.0f},
                                             {-half, top, 0.0f}};
                for (const auto& corner : corners)
                {
                    TPlantVertex vertex{};
                    vertex.position[0] = x + axis[0] * corner[0];
                    vertex.position[1] = corner[1];
                    vertex.position[2] = z + axis[1] * corner[0];
                    vertex.normal[0] = nx * side;
                    vertex.normal[2] = nz * side;
                    vertex.uv[0] = corner[2];
                    // The picture's top row is v 0, so the upper corners take 0 and those on the
                    // ground take 1.
                    vertex.uv[1] = corner[1] > 0.0f ? 0.0f : 1.0f;
                    vertices.push_back(vertex);
                }
                // The back lists the same two triangles with the opposite winding, so whichever
                // way back faces are culled, one of the two sides stays visible.
                const uint16_t front[6] = {0, 1, 2, 0, 2, 3}, back[6] = {0, 2, 1, 0, 3, 2};
                for (uint16_t index : side > 0.0f ? front : back)
                    indices.push_back(static_cast<uint16_t>(base + index));
            }
        }
    }

    // All vertices first, then all indices, without a gap: one plant gives 16 * 32 + 24 * 2 = 560
    // bytes.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> bytes(vertices.size() * sizeof(TPlantVertex) + indices.size() * sizeof(uint16_t));
        memcpy(bytes.data(), vertices.data(), vertices.size() * sizeof(TPlantVertex));
        memcpy(bytes.data() + vertices.size() * sizeof(TPlantVertex), indices.data(),
               indices.size() * sizeof(uint16_t));
        return bytes;
    }
};

// A small seeded generator: the same seed gives the same plants everywhere.
class TPlantRandom
{
public:
    // The multiplication spreads neighbouring seeds far apart, and the added 1 makes seed 0 start
    // from state 1. Unsigned arithmetic wraps, here and in Next(), so overflow is well defined.
    explicit TPlantRandom(uint32_t seed) : state(seed * 2654435761u + 1u) {}
    // In [0, 1).
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, which a float holds exactly, and divides by 2 to the 24th. The
        // largest result is 16777215 / 16777216, so 1 is never reached by rounding.
        return static_cast<float>(state >> 8) / 16777216.0f;
    }

private:
    uint32_t state;
};

constexpr float TwoPi = 6.28318530718f;

// Creates named mesh data with a single surface over the whole geometry and stores its bytes in
// the repository. The pointer is used just within this call, because creating the next mesh data
// may move this one.
void MakeMeshData(const std::string& name, const TPlantGeometry& geometry, TMaterial* material,
                  const TVertexFormat* format, RepositoryBuilder& repository)
{
    auto* data = static_cast<TDxMeshData*>(g_MeshManager->CreateMeshData(TName(name.c_str(), 1)));
    data->SetVertexFormat(format);
    const auto vertexCount = static_cast<int32_t>(geometry.vertices.size());
    const auto indexCount = static_cast<int32_t>(geometry.indices.size());
    // One surface from the first vertex and index on; three indices make a triangle, so a single
    // plant has 24 / 3 = 8.
    const TMeshSurface surface{0, 0, vertexCount, 0, indexCount / 3, material};
    data->SetGeometry(vertexCount, indexCount, &surface, 1);
    // The box is gathered from the real vertices and completed by Update() once all the points are
    // in.
    for (const TPlantVertex& vertex : geometry.vertices)
        data->boundingBox.AddPoint(TVector(vertex.position[0], vertex.position[1], vertex.position[2], 1.0f));
    data->boundingBox.Update();
    const std::vector<uint8_t> bytes = geometry.Bytes();
    // Id, offset and size together locate the bytes again, so all three must describe the same
    // AddBytes call.
    data->repositoryId = repository.header.id;
    data->offset = repository.AddBytes(bytes);
    data->size = static_cast<uint32_t>(bytes.size());
}

// One cluster's packed instances over its disc, on the ground.
std::vector<TImposterQuad> FieldInstances(const TVegetationFieldSource& field, const TVegetationPlace& place)
{
    TPlantRandom random(field.seed);
    std::vector<TImposterQuad> quads(static_cast<size_t>(field.count));
    for (TImposterQuad& quad : quads)
    {
        const float angle = random.Next() * TwoPi;
        // The square root spreads the plants evenly over the disc. A draw of 0.25 gives half the
        // radius, and the inner half of the radius holds a quarter of the area; without the root
        // the plants would crowd at the centre.
        const float distance = field.radius * std::sqrt(random.Next());
        const float x = field.x + distance * std::cos(angle), z = field.z + distance * std::sin(angle);
        // The scale runs from 0.8 up to 1.2. The order of the draws is part of the result: adding
        // or moving one changes all the plants that follow for the same seed.
        const float yaw = random.Next() * TwoPi, scale = 0.8f + 0.4f * random.Next();
        TMatrix world(1.0f);
        // Rows 0 and 2 are the turned x and z axes, the same directions AddPlant uses for this
        // yaw, and row 3 is the position on the ground.
        world.SetRow(0, TVector(std::cos(yaw) * scale, 0.0f, -std::sin(yaw) * scale, 0.0f));
        world.SetRow(1, TVector(0.0f, scale, 0.0f, 0.0f));
        world.SetRow(2, TVector(std::sin(yaw) * scale, 0.0f, std::cos(yaw) * scale, 0.0f));
        world.SetRow(3, TVector(x, place.groundHeight(x, z), z, 1.0f));
        const float shade = 0.85f + 0.15f * random.Next();
        const float color[4] = {shade, shade, shade, 1.0f};
        ImposterQuadPack(&quad, color, world, 1.0f, field.record);
    }
    return quads;
}

} // namespace

// Reads the source, checks the managers and callbacks, and then creates the objects in an order
// that later steps rely on. The level's nodes and the vegetation manager refer to the arrays in
// content, so content has to outlive them. The result is false with the first error.
bool BuildVegetation(const std::string& path, const TVegetationPlace& place, RepositoryBuilder& repository,
                     TVegetationContent& content, TContentError& error)
{
    TVegetationSource source;
    if (!ReadVegetationSource(path, source, error))
        return false;
    if (!g_VegetationManager || !g_MeshManager || !g_MaterialManager || !g_TextureManager || !g_ImposterManager ||
        !g_Cluster || !place.addNode || !place.groundHeight || !place.format)
        return FailContent(error, path, 0, "the program lacks a manager vegetation needs");

    // The block first: it sets the scale the instances are packed with.
    TVegetationBlock block;
    TTexture* texture = g_TextureManager->FindTexture(TName(source.texture.c_str()));
    if (!texture)
        return FailContent(error, path, source.textureLine, "no texture '" + source.texture + "'");
    block.texture = g_Cluster->GetHandle(texture);
    for (const std::string& name : source.materials)
    {
        TMaterial* material = g_MaterialManager->FindMaterial(TName(name.c_str()));
        if (!material)
            return FailContent(error, path, source.materialsLine, "no material '" + name + "'");
        block.aMaterial[block.materialCount++] = g_Cluster->GetHandle(material);
    }
    block.positionScale = source.scale;
    block.vectorZ = source.height;
    // The four source numbers go to the even places 0, 2, 4 and 6; the odd ones keep the values
    // the block was made with.
    for (int k = 0; k < 4; ++k)
    {
        block.vector1[2 * k] = source.vector1[k];
        block.vector2[2 * k] = source.vector2[k];
    }
    if (g_VegetationManager->SetBlock(0, &block, TVegetationBlock::Size) != 0)
        return FailContent(error, path, 0, "the vegetation manager refused its block");

    // Runs parallel to source.plants, so a plant's index finds its material. All the names are
    // resolved before the first mesh data is made.
    std::vector<TMaterial*> materials;
    for (const TVegetationPlantSource& plant : source.plants)
    {
        TMaterial* material = g_MaterialManager->FindMaterial(TName(plant.material.c_str()));
        if (!material)
            return FailContent(error, path, plant.line, "no material '" + plant.material + "'");
        materials.push_back(material);
    }

    // Mesh data first (making one may move the others), then the meshes
    // that draw them, found by index once all are made.
    for (size_t i = 0; i < source.plants.size(); ++i)
    {
        TPlantGeometry geometry;
        // A plant's own mesh stands unturned at the origin in its plain size; the record's matrix
        // moves it later.
        geometry.AddPlant(source.plants[i].width, source.plants[i].height, 0.0f, 0.0f, 0.0f, 1.0f);
        MakeMeshData("MeshData_vegetation_" + source.plants[i].name, geometry, materials[i], place.format,
                     repository);
    }
    // One box around the plants of all the patches, because the areas below carry every patch and
    // share this box.
    TBox patchBox{};
    for (size_t p = 0; p < source.patches.size(); ++p)
    {
        const TVegetationPatchSource& patch = source.patches[p];
        const TVegetationPlantSource& plant = source.plants[static_cast<size_t>(patch.plant)];
        TPlantRandom random(patch.seed);
        TPlantGeometry geometry;
        const float half = 0.5f * TVegetationManager::CellSize;
        for (int k = 0; k < patch.count; ++k)
        {
            // Maps a draw from [0, 1) to one cell centred on the origin: 0 gives -half, 0.5 gives
            // 0. A plant near the edge may reach past the cell, which the box covers as it is
            // built from vertices.
            const float x = (random.Next() * 2.0f - 1.0f) * half, z = (random.Next() * 2.0f - 1.0f) * half;
            geometry.AddPlant(plant.width, plant.height, x, z, random.Next() * TwoPi, 0.8f + 0.4f * random.Next());
        }
        for (const TPlantVertex& vertex : geometry.vertices)
            patchBox.AddPoint(TVector(vertex.position[0], vertex.position[1], vertex.position[2], 1.0f));
        MakeMeshData("MeshData_vegetation_patch" + std::to_string(p), geometry,
                     materials[static_cast<size_t>(patch.plant)], place.format, repository);
    }
    patchBox.Update();
    // Drawing requests the mesh data: it holds its material, so that the
    // material and its pictures load with it.
    std::vector<std::pair<std::string, TMaterial*>> made;
    // Names and not pointers are listed, since the mesh data may have moved while it was being
    // made. The names must match those given to MakeMeshData.
    for (size_t i = 0; i < source.plants.size(); ++i)
        made.push_back({"MeshData_vegetation_" + source.plants[i].name, materials[i]});
    for (size_t p = 0; p < source.patches.size(); ++p)
        made.push_back({"MeshData_vegetation_patch" + std::to_string(p),
                        materials[static_cast<size_t>(source.patches[p].plant)]});
    for (const auto& [name, material] : made)
    {
        TMeshData* data = g_MeshManager->FindMeshData(TName(name.c_str()));
        TResource::AddDependency(data, material);
        // The list is optional; it collects the mesh data that now hold a dependency.
        if (place.linked)
            place.linked->push_back(data);
    }

    TNode* templates = place.addNode("Vegetation_Templates");
    if (!templates)
        return FailContent(error, path, 0, "the level has no room for the vegetation's nodes");
    // The templates' meshes are drawn by the vegetation, never by a queue.
    templates->flags &= ~TNode::FlagEnabled;
    // Meshes are created record by record, plant by plant, with the patches after them, and are
    // later found by this order. With records of 2 and 3 plants, the first takes firstMesh + 0 and
    // 1, the second + 2 to 4, and the patches begin at + 5.
    const int firstMesh = g_MeshManager->GetMeshCount();
    for (const TVegetationRecordSource& record : source.records)
        for (int plant : record.plants)
            g_MeshManager->CreateMesh(templates)->pMeshData =
                g_MeshManager->FindMeshData(TName(("MeshData_vegetation_" + source.plants[plant].name).c_str()));
    for (size_t p = 0; p < source.patches.size(); ++p)
        g_MeshManager->CreateMesh(templates)->pMeshData =
            g_MeshManager->FindMeshData(TName(("MeshData_vegetation_patch" + std::to_string(p)).c_str()));
    // Walks the meshes in the order they were created, so the loops over records below must match
    // those above.
    int nextMesh = firstMesh;

    const auto recordCount = static_cast<int>(source.records.size());
    content.records = ZeroedArray<TPropDataRender>(static_cast<size_t>(recordCount));
    for (int r = 0; r < recordCount; ++r)
    {
        const TVegetationRecordSource& from = source.records[static_cast<size_t>(r)];
        TPropDataRender& record = content.records[r];
        record.pRoot = templates;
        record.meshCount = static_cast<int32_t>(from.plants.size());
        for (int i = 0; i < record.meshCount; ++i)
        {
            TMesh* mesh = g_MeshManager->GetMesh(nextMesh++);
            mesh->SetRenderQueue(place.queue);
            record.aMesh[i] = mesh;
            record.aMatrix[i] = TMatrix(1.0f);
            const float width = source.plants[static_cast<size_t>(from.plants[i])].width;
            // Sets the x translation so that the record's plants stand in a row about its centre.
            // Three plants of width 2 come to stand at -1, 0 and 1; a single plant stays at 0.
            record.aMatrix[i].m[12] = (static_cast<float>(i) - 0.5f * static_cast<float>(record.meshCount - 1)) *
                                      0.5f * width;
        }
    }

    content.areas = ZeroedArray<TVegetationArea>(static_cast<size_t>(source.areaCount));
    for (int a = 0; a < source.areaCount; ++a)
    {
        TVegetationArea& area = content.areas[a];
        TNode* node = place.addNode("Vegetation_Area" + std::to_string(a));
        if (!node)
            return FailContent(error, path, source.areasLine, "the level has no room for the vegetation's nodes");
        // Hidden until the grid places it.
        node->flags &= ~TNode::FlagEnabled;
        // The node is given the address of the array element, so the array must not be replaced
        // afterwards.
        node->AddObject(&area);
        area.pNode = node;
        area.pRenderQueue = place.queue;
        area.box = patchBox;
        area.meshCount = static_cast<int32_t>(source.patches.size());
        // nextMesh has passed the records' meshes and now stands at the first patch. It is not
        // advanced here, so all the areas share the same patch meshes.
        for (int i = 0; i < area.meshCount; ++i)
            area.aMesh[i] = g_MeshManager->GetMesh(nextMesh + i);
    }

    const auto fieldCount = static_cast<int>(source.fields.size());
    content.clusters = ZeroedArray<TVegetationCluster>(static_cast<size_t>(fieldCount));
    content.proxies = ZeroedArray<TVegetationClusterProxy>(static_cast<size_t>(fieldCount));
    for (int f = 0; f < fieldCount; ++f)
    {
        const TVegetationFieldSource& field = source.fields[static_cast<size_t>(f)];
        const std::vector<TImposterQuad> quads = FieldInstances(field, place);
        TVegetationCluster& cluster = content.clusters[f];
        cluster.name = TName(("VegetationCluster" + std::to_string(f)).c_str(), 1);
        // The instances are stored as they lie in memory, field.count of them, so the bytes follow
        // the layout of TImposterQuad.
        std::vector<uint8_t> bytes(quads.size() * sizeof(TImposterQuad));
        memcpy(bytes.data(), quads.data(), bytes.size());
        cluster.repositoryId = repository.header.id;
        cluster.offset = repository.AddBytes(bytes);
        cluster.size = static_cast<uint32_t>(bytes.size());
        cluster.instanceCount = field.count;
        float tallest = 0.0f;
        // 1.2 is the upper limit of the scale drawn in FieldInstances and must follow it if that
        // range changes: a plant of height 2 can stand 2.4 tall.
        for (int plant : source.records[static_cast<size_t>(field.record)].plants)
            tallest = std::max(tallest, source.plants[static_cast<size_t>(plant)].height * 1.2f);
        for (const TImposterQuad& quad : quads)
        {
            const TImposterVertex& vertex = quad.vertices[0];
            // Packed positions are in units of the block's scale, so multiplying by it brings them
            // back to level coordinates.
            const TVector at(vertex.position[0] * source.scale, vertex.position[1] * source.scale,
                             vertex.position[2] * source.scale, 1.0f);
            // boxA holds just the points where the instances stand, while boxB also reaches up by
            // the tallest plant: with ground at 10 and tallest 2.4, its top is at 12.4 or higher.
            cluster.boxA.AddPoint(at);
            cluster.boxB.AddPoint(at);
            cluster.boxB.AddPoint(TVector(at.x, at.y + tallest, at.z, 1.0f));
        }
        cluster.boxA.Update();
        cluster.boxB.Update();

        TNode* node = place.addNode("Vegetation_Field" + std::to_string(f));
        if (!node)
            return FailContent(error, path, field.line, "the level has no room for the vegetation's nodes");
        // The proxy links the field's node to its cluster. Unlike an area's node, this one keeps
        // its enabled flag, since the instances already carry their final positions.
        TVegetationClusterProxy& proxy = content.proxies[f];
        node->AddObject(&proxy);
        proxy.pNode = node;
        proxy.pCluster = &cluster;
        proxy.SetRenderQueue(place.queue);
    }

    // The arrays are handed over after the last step that can fail, so the manager is not given
    // half-built ones. The counts must be those the arrays were allocated with.
    g_VegetationManager->SetArray(TVegetationArea::TypeId, content.areas.get(), source.areaCount);
    g_VegetationManager->SetArray(TVegetationCluster::TypeId, content.clusters.get(), fieldCount);
    g_VegetationManager->SetArray(TVegetationClusterProxy::TypeId, content.proxies.get(), fieldCount);
    g_VegetationManager->SetArray(TPropDataRender::TypeId, content.records.get(), recordCount);
    return true;
}
