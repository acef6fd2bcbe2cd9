#pragma once
// TVegetationCluster: a field of small plants (class type 123, a resource of
// kind 20): packed imposter instances, one camera-facing quad each, that the
// imposter manager draws, while the instances near the camera are also drawn
// as their prop-data record's meshes (TVegetationManager::DrawCluster).
//
// Rules:
// - The instances are the resource's bytes, copied into memory of the
//   cluster's own at load (their quads' opacity is written every frame) and
//   freed at unload or destruction; the count is cut to the quads the
//   resource holds (logged once).
// - Box A's centre is the cluster's centre; box B's diagonal is taken off the
//   distance to the camera, and proxies answer box B as their bounds.
// - The resource record follows the imposter holder's table, so a cluster
//   image may hold no resource links: such an image is refused.

#include "core/math/TBox.h"
#include "engine/render/imposters/ImposterQuad.h"
#include "engine/render/imposters/TImposterRenderObject.h"
#include "engine/system/resources/TResource.h"

#include <cstdint>

class TVegetationCluster : public TImposterRenderObject, public TResource
{
public:
    static constexpr uint16_t TypeId = 123;
    static constexpr int32_t NoEntry = -1;

    // A default cluster: frame stamp -1, everything else zero.
    TVegetationCluster();
    TVegetationCluster(const TVegetationCluster& other);
    ~TVegetationCluster() override;

    int GetImposterCount() override { return instances.count; }
    const TImposterQuad* GetImposterQuads() override { return instances.pointer; }

    // Copies the instances out of the repository and marks the cluster loaded;
    // a resource whose bytes cannot be read goes back to state 0.
    int OnResourceLoad() override;
    int OnResourceUnload() override;

    // Forgets the instance copy and the frame state an image's record names.
    void __ResetRuntime();

    TImposterQuad* GetInstances() { return instances.pointer; }

    static TClassDescription& GetDescription();

    struct TInstances
    {
        int32_t capacity = 0;
        int32_t count = 0;
        TImposterQuad* pointer = nullptr;
    };

    TBox boxA{};
    TBox boxB{};
    int32_t instanceCount = 0;
    int32_t copiedWord = 0;
    TInstances instances;
    // Instances whose quad is not fully opaque.
    int32_t fadingCount = 0;
    // The timer's frame number of the last evaluation.
    int32_t frameStamp = -1;
    // This frame's full-detail entries: indices into the manager's pool.
    int32_t firstEntry = NoEntry;
    int32_t lastEntry = NoEntry;

private:
    void _FreeInstances();
};
