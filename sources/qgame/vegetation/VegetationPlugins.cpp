// The vegetation shaders' parameters: the three vegetation vectors and the
// ground height map under each drawn object.
#include "core/math/TBox.h"
#include "core/math/TMatrix.h"
#include "core/system/TTimer.h"
#include "engine/dynamics/TCollisionManager.h"
#include "engine/render/scene/TRenderObject.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/vegetation/TVegetationHeightCache.h"
#include "qgame/vegetation/TVegetationManager.h"

#include <cmath>

namespace {

// Vector 0 = (R x 10, R x 20, the block's float, 1); vectors 1 and 2 the
// block's.
class TVegetationParam : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        // Without a manager the shader still receives defined values: (0, 0, 0, 1) and two zero
        // vectors.
        TVector vectors[3] = {TVector(0.0f, 0.0f, 0.0f, 1.0f), TVector(0.0f, 0.0f, 0.0f, 0.0f),
                              TVector(0.0f, 0.0f, 0.0f, 0.0f)};
        if (g_VegetationManager)
        {
            vectors[0] = g_VegetationManager->GetParameter0();
            vectors[1] = g_VegetationManager->GetBlock().GetVector1();
            vectors[2] = g_VegetationManager->GetBlock().GetVector2();
        }
        // The three vectors are passed as one run of 12 floats, starting at the first one's x.
        parameter->SetVectorArray(3, &vectors[0].x);
    }
};

QUELLARY_PLUGIN(TVegetationParam, TShaderParameterPlugin);

// The ground 8 x 8 times under the object's box, as offsets below the box's
// bottom (0 where a ray misses); cached by the node's position.
class TVegetationHeightMap : public TShaderParameterPlugin
{
public:
    // Samples per side. The 0.125 in _Measure is 1 / Side, and the value array must hold Side *
    // Side = 64 floats, so these change together.
    static constexpr int Side = 8;
    // Rays run from this far above the box's bottom to this far below it; ground beyond that
    // counts as a miss.
    static constexpr float Reach = 100.0f;

    void SetParameter(TRenderObject* object, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        if (!object)
            return;
        const TMatrix& world = object->GetNodeOrRoot()->worldMatrix;
        // Only the translation row forms the key, with w fixed at 1. Turning an object on the
        // spot, or changing its box, does not by itself cause a new measurement.
        TVector key = world.GetRow(3);
        key.w = 1.0f;
        const float now = g_Timer ? g_Timer->GetGameTime() : 0.0f;
        if (const float* cached = cache.Find(key, now))
        {
            parameter->SetVectorArray(TVegetationHeightCache::ValueCount / 4, cached);
            return;
        }
        // Starts at zero, so an object without a box, or a scene without a collision manager,
        // uploads a flat map. That result is cached like a measured one.
        float values[TVegetationHeightCache::ValueCount] = {};
        if (const TBox* box = object->GetBoundingBox())
            _Measure(*box, world, values);
        parameter->SetVectorArray(TVegetationHeightCache::ValueCount / 4, values);
        cache.Insert(key, now, values);
    }

private:
    static void _Measure(const TBox& box, const TMatrix& world, float* values)
    {
        if (!g_CollisionManager)
            return;
        const TVector& centre = box.centre;
        const TVector& size = box.size;
        for (int i = 0; i < Side; ++i)
        {
            for (int j = 0; j < Side; ++j)
            {
                // Samples sit at the centres of the 8 x 8 tiles on the box's bottom face. For a
                // width of 16, j = 0 lies at -7 from the centre and j = 7 at +7.
                const TVector local(centre.x + size.x * 0.125f * (static_cast<float>(j) + 0.5f) - size.x * 0.5f,
                                    centre.y - size.y * 0.5f,
                                    centre.z + size.z * 0.125f * (static_cast<float>(i) + 0.5f) - size.z * 0.5f,
                                    1.0f);
                // The point is transformed first and the ray built afterwards, so the ray stays
                // vertical in the world even for a tilted object.
                const TVector w = world.TransformPoint(local);
                const TVector start(w.x, w.y + Reach, w.z, 1.0f);
                const TVector end(w.x, w.y - Reach, w.z, 1.0f);
                TCollisionRay ray;
                ray.SetFromPoints(end, start);
                TCollisionResult hit{};
                hit.mask = TVegetationManager::GroundFilter;
                // The ray starts Reach above the sample, so subtracting Reach leaves the depth
                // below it. Ground 3 below is hit at 103 and gives 3; ground 2 above gives -2.
                float value = 0.0f;
                if (g_CollisionManager->RaycastClosest(&ray, &hit) && hit.hit)
                    value = TVector::Length(TVector::Subtract(hit.point, start)) - Reach;
                // Rows follow the box's z axis and columns its x axis.
                values[i * Side + j] = value;
            }
        }
    }

    TVegetationHeightCache cache;
};

QUELLARY_PLUGIN(TVegetationHeightMap, TShaderParameterPlugin);

} // namespace
