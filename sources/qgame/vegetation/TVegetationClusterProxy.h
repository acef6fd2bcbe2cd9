#pragma once
// TVegetationClusterProxy: the render object that draws a vegetation cluster
// for its render queue (class type 124). Several proxies may name one
// cluster: the first draw of a frame evaluates the cluster, later ones replay
// its full-detail list (TVegetationManager::DrawCluster).

#include "engine/render/scene/TRenderObject.h"

#include <cstdint>

class TVegetationCluster;

class TVegetationClusterProxy : public TRenderObject
{
public:
    static constexpr uint16_t TypeId = 124;
    // Flag bits: the cluster is not handed to the imposter manager; the
    // proxy casts shadows.
    static constexpr uint32_t FlagNoImposters = 1;
    static constexpr uint32_t FlagCastsShadow = 2;

    // A default proxy: no node, queue or cluster.
    TVegetationClusterProxy();

    void OnTransform(TName cause) override { (void)cause; }
    void Render(TShader* shader) override;
    void RenderInstanced() override {}
    // The cluster's box B; null without a cluster.
    const TBox* GetBoundingBox() override;
    int CastsShadow() override { return (flags & FlagCastsShadow) ? 1 : 0; }

    static TClassDescription& GetDescription();

    TVegetationCluster* pCluster = nullptr;
    uint32_t flags = 0;
};
