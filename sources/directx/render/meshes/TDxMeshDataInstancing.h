#pragma once
// TDxMeshDataInstancing: the instancing batch of one mesh data. The mesh
// data holds its geometry once per possible instance, each copy reading its
// own matrix; instances queued during a frame are drawn in batches of at
// most 48 with one call each, when the record fills up, changes shader, or
// when the manager flushes the frame's queue.

#include "core/cluster/TClassDescription.h"
#include "core/math/TMatrix.h"
#include "core/system/TName.h"
#include "engine/render/meshes/TMeshDataInstancing.h"

#include <cstdint>

class TDxMeshData;
class TDxMeshManager;

// The engine's fields of an instancing record, as CreateInstancing copies
// them.
struct TMeshInstancingFields
{
    float color[4] = {1, 1, 1, 1};
    float weight = 0.5f;
    TName group = TName("Default");
};

class TDxMeshDataInstancing : public TMeshDataInstancing
{
public:
    // Instances drawn by one call.
    static constexpr int BatchSize = 48;
    // A record holding more than this flushes before taking another.
    static constexpr int MaxHeld = 255;

    TDxMeshDataInstancing() = default;
    explicit TDxMeshDataInstancing(TDxMeshManager* manager) : manager(manager) {}

    static TClassDescription& GetDescription();
    // The manager the record draws through; what an image carries of the
    // frame's state is stale and forgotten.
    void Adopt(TDxMeshManager* owner);

    int GetMaxCount() override { return maxCount; }
    int GetCount() override { return count; }
    void SetEnabled(int flag) override { enabled = flag; }
    void Flush() override;
    int AddInstance(const TMatrix* world, TShader* shader, const float* color) override;

    // This record's slices of the manager's instance buffers.
    void SetSlices(TMatrix* matrices, float (*colors)[4]);

    TMeshInstancingFields fields;
    TDxMeshData* pMeshData = nullptr;
    int32_t enabled = 1;
    int32_t maxCount = 0;

private:
    TDxMeshManager* manager = nullptr;
    TShader* shader = nullptr;
    int32_t count = 0;
    TMatrix* aMatrix = nullptr;
    float (*aColor)[4] = nullptr;
};
