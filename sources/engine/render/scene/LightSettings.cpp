/*
 * Keeps one global block of light vectors and hands it to shaders. Fill writes a light's
 * world-space values into the block; at each draw the plug-in's SetParameter uploads it, adding
 * the light's direction and position in the active camera's view space. Fill must therefore run
 * before the draws that use the light.
 */
#include "engine/render/scene/LightSettings.h"

#include "core/math/TMatrix.h"
#include "engine/render/SceneLinkAnchor.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/scene/TLight.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "engine/system/nodes/TNode.h"

#include <algorithm>
#include <iterator>

TVector g_LightSettings[LightSettings::VectorCount] = {};

namespace {

// The camera whose view space the G-buffer holds, or null.
const TCamera* ViewCamera()
{
    return g_CameraManager ? g_CameraManager->GetActiveCamera() : nullptr;
}

class TLightSettings : public TShaderParameterPlugin
{
public:
    // Without an active camera the block goes up as Fill left it. Otherwise a local copy gets the
    // view-space entries, so the shared block stays independent of the camera.
    void SetParameter(TRenderObject* object, TShader* shader, TShaderParameter* parameter, TMaterial* material,
                      void* context) override
    {
        (void)object, (void)shader, (void)material, (void)context;
        const TCamera* camera = ViewCamera();
        if (!camera)
            return parameter->SetVectorArray(LightSettings::VectorCount, &g_LightSettings[0].x);
        // Once per draw here rather than once per pixel in the shaders.
        TVector block[LightSettings::VectorCount];
        std::copy(std::begin(g_LightSettings), std::end(g_LightSettings), block);
        // A direction is only rotated, without the camera's translation, and has w 0; the position
        // below takes the full transform and has w 1.
        const TVector direction = TVector::Normalized(camera->view.RotateVector(block[1]));
        block[LightSettings::ViewDirection] = TVector(direction.x, direction.y, direction.z, 0.0f);
        const TVector position = camera->view.TransformPoint(block[0]);
        block[LightSettings::ViewPosition] = TVector(position.x, position.y, position.z, 1.0f);
        parameter->SetVectorArray(LightSettings::VectorCount, &block[0].x);
    }
};

QUELLARY_PLUGIN(TLightSettings, TShaderParameterPlugin);

} // namespace

int __LightSettingsLinkAnchor()
{
    // The plug-in registers itself.
    return 0;
}

void LightSettings::Fill(const TLight& light)
{
    TVector* block = g_LightSettings;
    // A light without a node leaves entries 0 and 1 as the previous Fill wrote them.
    if (light.pNode)
    {
        const TMatrix& world = light.pNode->worldMatrix;
        block[0] = TVector(world.m[12], world.m[13], world.m[14], light.shadowDistance);
        // The light points along its node's negative z axis: an axis of (0, 0, 1) gives the
        // direction (0, 0, -1). The spare w carries the combined brightness.
        block[1] = TVector(-world.m[8], -world.m[9], -world.m[10], light.multiplier * light.intensity);
    }
    block[2] = light.colors[0];
    block[3] = light.colors[1];
    block[4] = light.lighting[0];
    block[5] = light.lighting[1];
    block[6] = light.lighting[2];
    block[7] = light.shadowChannel[0];
    block[8] = light.shadowChannel[1];
    block[9] = light.colors[2];
    block[10] = light.colors[3];
    block[11] = light.shading[0];
    block[12] = light.shading[1];
}
