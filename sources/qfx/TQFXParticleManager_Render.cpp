// The render step: the listed systems drawn through the one batch, after the
// render manager moved to the post chain's next target.
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "qfx/ParticleLock.h"
#include "qfx/TQFXParticleManager.h"

#include <mutex>

namespace {

constexpr TName PassName{NameHash("Particles")};

} // namespace

void TQFXParticleManager::RenderManager()
{
    if (!enabled)
        return;
    std::lock_guard<std::recursive_mutex> guard(ParticleLock());
    // Without a loaded cluster there is neither a shader nor a batch set up.
    if (!loaded || !SceneShown())
        return;
    if (g_RenderManager)
        g_RenderManager->SwapPipelineTarget(TRenderManager::TargetStay | TRenderManager::TargetDepth);
    const TCamera* camera = g_CameraManager ? g_CameraManager->GetActiveCamera() : nullptr;
    if (camera)
    {
        for (int32_t i = 0; i < drawList.Count(); ++i)
            drawList[i]->Draw(batch, blendShaders, *camera);
    }
    batch.Flush();
    if (g_CanvasManager)
        g_CanvasManager->Flush();
    if (g_RenderManager)
        g_RenderManager->__CapturePipelineStep(PassName, blendShaders.Get(0));
}

void TQFXParticleManager::OnDeviceRestore()
{
    std::lock_guard<std::recursive_mutex> guard(ParticleLock());
    batch.Empty();
}
