// Drawing a cluster: the quads' opacity by distance, the instances near the
// camera in full detail, and the replay of a cluster already evaluated in
// this frame.
#include "core/math/TColor.h"
#include "core/math/TMatrix.h"
#include "core/system/TSystemLog.h"
#include "core/system/TTimer.h"
#include "engine/render/imposters/ImposterQuad.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/imposters/TImposterManager.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/system/variables/TDeferredVariable.h"
#include "qgame/vegetation/TVegetationManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Looked up by name; ImposterDistance reads it afresh for each cluster evaluated, so a changed
// value takes effect at the next evaluation.
TDeferredVariable s_ImposterDistance("imposter_distance");

// imposter_distance (x near, z far), or (0, 0, 0, 1) when it is missing or
// holds no four floats.
TVector ImposterDistance()
{
    const TVariableValue& value = s_ImposterDistance.GetValue();
    if (value.type != TVariableValue::TypeFloat4)
        return TVector(0.0f, 0.0f, 0.0f, 1.0f);
    return TVector(value.x, value.y, value.z, value.w);
}

// DrawCluster compares this with the cluster's frameStamp to tell the first evaluation in a frame
// from a repeated call.
int FrameNumber()
{
    return g_Timer ? g_Timer->GetUpdateCount() : 0;
}

TVector CameraPosition()
{
    return g_CameraManager ? g_CameraManager->GetActiveCameraMatrix().GetRow(3) : TVector(0.0f, 0.0f, 0.0f, 1.0f);
}

} // namespace

// The first call that passes the cull test in a frame goes through _Evaluate, which sets the
// quads' opacity and records the instances it drew in the pool. Later calls with the same frame
// number only replay that list, so distances are not worked out again.
void TVegetationManager::DrawCluster(TVegetationCluster* cluster, TRenderQueue* queue, bool noImposters,
                                     TShader* shader)
{
    cluster->Request();
    // Distance to the surface of a sphere of radius boxB.size.w, held at 0 when the camera is
    // inside it. A centre 120 away and a radius of 20 give 100 before CullFactor.
    const float distance =
        std::max(TVector::Distance(CameraPosition(), cluster->boxA.centre) - cluster->boxB.size.w, 0.0f) * CullFactor;
    if (distance > CullDistance)
        return;
    if (!noImposters && g_ImposterManager && g_ImposterManager->IsActive() &&
        g_ImposterManager->GetRenderObjectCount() < TImposterManager::MaxRenderObjects)
        g_ImposterManager->AddRenderObject(cluster);

    if (cluster->frameStamp == FrameNumber())
    {
        // Entries of an earlier frame's pool are gone.
        for (int e = cluster->firstEntry; e >= 0 && e < poolUsed; e = pool[e].next)
            _DrawInstance(cluster, pool[e].instance, pool[e].color, TColor(pool[e].color).a, queue, shader);
        return;
    }
    _Evaluate(cluster, distance, queue, shader);
}

void TVegetationManager::_Evaluate(TVegetationCluster* cluster, float distance, TRenderQueue* queue, TShader* shader)
{
    cluster->firstEntry = cluster->lastEntry = TVegetationCluster::NoEntry;
    // Stamped before the far-limit return below, so that a second call in the frame finds an empty
    // list and draws nothing instead of evaluating again.
    cluster->frameStamp = FrameNumber();
    TImposterQuad* quads = cluster->GetInstances();
    const int count = quads ? cluster->instances.count : 0;

    const TVector limits = ImposterDistance();
    // Read once, because ThreadUpdateManager writes it; both limits then scale by the same value.
    const float factor = distanceFactor.load(std::memory_order_relaxed);
    const float nearLimit = limits.x * factor;
    const float farLimit = limits.z * factor;
    if (distance > farLimit)
    {
        // fadingCount holds how many quads the last evaluation left below full opacity. At zero
        // there is nothing to restore, so a distant cluster's quads are not rewritten every frame.
        if (cluster->fadingCount != 0)
        {
            cluster->fadingCount = 0;
            for (int k = 0; k < count; ++k)
                ImposterQuadSetAlpha(&quads[k], 1.0f);
        }
        return;
    }

    const TVector eye = CameraPosition();
    const float s = block.positionScale;
    // When the variable is missing both limits and the span are 0. The span tests below then avoid
    // a division by zero, leaving the quads opaque and drawing no meshes.
    const float span = farLimit - nearLimit;
    const float m = span * MeshFadeShare;
    cluster->fadingCount = 0;
    for (int k = 0; k < count; ++k)
    {
        TImposterQuad& quad = quads[k];
        const TImposterVertex& vertex = quad.vertices[0];
        const TVector position(vertex.position[0] * s, vertex.position[1] * s, vertex.position[2] * s, 1.0f);
        const float d = TVector::Distance(position, eye);

        // Quad opacity rises from 0 at the near limit to 1 at the far limit. With limits 20 and
        // 60, d = 30 gives 10 / 40 = 0.25.
        float a = 1.0f;
        if (d < nearLimit)
            a = 0.0f;
        else if (d <= farLimit)
            a = span > 0.0f ? (d - nearLimit) / span : 1.0f;
        if (a < 1.0f)
            ++cluster->fadingCount;
        ImposterQuadSetAlpha(&quad, a);

        // The mesh fades the other way, shifted outwards by m so that it stays solid while the
        // quad begins to appear. With limits 20 and 60 and m = 10 it is 1 up to d = 30, 0.5 at 50
        // and 0 at 70.
        float b = 0.0f;
        if (d < nearLimit + m)
            b = 1.0f;
        else if (d <= farLimit + m)
            b = span > 0.0f ? 1.0f - (d - nearLimit - m) / span : 0.0f;
        if (b <= 0.0f)
            continue;

        uint32_t packed;
        // Copied bytewise, so the colour bytes need no cast to a 32-bit pointer.
        memcpy(&packed, vertex.color, sizeof(packed));
        TColor color(packed);
        color.a = b;
        _DrawInstance(cluster, k, packed, b, queue, shader);
        ++fullDetailCount;
        // The instance has already been drawn, so a full pool costs it only the replays later in
        // this frame.
        if (poolUsed >= PoolSize)
        {
            if (FirstReport(FaultPool))
                LOG_ERROR("TVegetationManager::DrawCluster(): error: ",
                          "%d full-detail instances in a frame; later ones are not replayed", PoolSize);
            continue;
        }
        const int e = poolUsed++;
        // The mesh opacity b is stored as the packed colour's alpha, where the replay in
        // DrawCluster reads it back.
        pool[e] = TEntry{color.Pack(), k, TVegetationCluster::NoEntry};
        // Appending at the tail makes a replay draw the instances in the order they were
        // evaluated.
        if (cluster->lastEntry >= 0)
            pool[cluster->lastEntry].next = e;
        else
            cluster->firstEntry = e;
        cluster->lastEntry = e;
    }
}

void TVegetationManager::_DrawInstance(TVegetationCluster* cluster, int instance, uint32_t color, float alpha,
                                       TRenderQueue* queue, TShader* shader)
{
    TImposterQuad* quads = cluster->GetInstances();
    // A replay passes an index taken from the pool, so it is checked against the current instance
    // count.
    if (!quads || instance < 0 || instance >= cluster->instances.count)
        return;
    const TImposterVertex& vertex = quads[instance].vertices[0];
    if (vertex.dataIndex >= propData.Count())
    {
        if (FirstReport(FaultPropIndex))
            LOG_ERROR("TVegetationManager::DrawCluster(): error: ",
                      "an instance names prop-data record %d of %d; such instances are skipped", vertex.dataIndex,
                      propData.Count());
        return;
    }
    TPropDataRender& record = propData[vertex.dataIndex];
    TMatrix world;
    ImposterInstanceMatrix(&world, &vertex);
    TColor unpacked(color);
    // Only the colour channels come from the packed value; the opacity is the separate argument,
    // since _Evaluate passes the vertex's own colour with its alpha unchanged.
    const TVector meshColor(unpacked.r, unpacked.g, unpacked.b, alpha);
    const int meshes = record.GetMeshCount();
    for (int i = 0; i < meshes; ++i)
    {
        TMesh* mesh = record.aMesh[i];
        // The first empty slot or mesh of another queue ends the loop, so the meshes after it are
        // not drawn in this call.
        if (!mesh || mesh->pRenderQueue != queue)
            break;
        // These settings belong to the mesh, which other instances of the same record also use, so
        // they are written again before each draw.
        mesh->settings.vectors[3] = TVector(0.0f, 0.0f, 0.0f, 0.0f);
        mesh->settings.vectors[4] = meshColor;
        TMesh::DrawLod(mesh, TMatrix::MultiplyAffine(record.aMatrix[i], world), shader);
    }
}
