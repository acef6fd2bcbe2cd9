/*
 * Render targets are handed out from a fixed table, with a stack of freed slots that is used
 * before the table grows. A creation first tries to share a live target, then takes a freed slot,
 * then a new one, and loads the target only once its fields are filled in. The manager also keeps
 * plain pointers to the bound targets. Those pointers and the free list point at targets without
 * holding references, so they are cleared whenever the table is emptied.
 */
#include "directx/render/renderers/TDxRenderTargetManager.h"

#include "core/system/TSystemLog.h"
#include "directx/render/materials/DxFormats.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/system/managers/TManagerManager.h"

namespace {

TDxRenderTargetManager s_RenderTargetManager;

// Initialised after s_RenderTargetManager because it stands below it, so the registered object is
// already constructed.
const int s_RenderTargetRegistered =
    g_ManagerManager->RegisterManager("RenderTarget", "Dx", &g_RenderTargetManager, &s_RenderTargetManager);

} // namespace

// Referring to this function from elsewhere makes the linker keep this object file, and with it
// the static registration above.
int __DxRenderTargetManagerLinkAnchor()
{
    return s_RenderTargetRegistered;
}

TDxRenderTargetManager* TDxRenderTargetManager::Instance()
{
    // The cast gives null both when no manager is set and when the set one is of another class.
    return dynamic_cast<TDxRenderTargetManager*>(g_RenderTargetManager);
}

TDxRenderTargetManager::~TDxRenderTargetManager()
{
    if (g_RenderTargetManager == this)
        g_RenderTargetManager = nullptr;
}

void TDxRenderTargetManager::BeginManager()
{
    if (g_DeviceManager)
        g_DeviceManager->AddMethod(this);
}

void TDxRenderTargetManager::EndManager()
{
    // Release while the slots still exist; SetCount(0) below ends their use.
    for (int i = 0; i < targets.Count(); ++i)
        if (targets[i].state != TResource::StateUnloaded)
            targets[i].Release();
    TDxRenderTarget::ReleaseLockSurfaces();
    if (targets.Count() > 0)
        targets.SetCount(0);
    // The free list points into the emptied table, so its entries must not be handed out again.
    freeCount = 0;
    for (TRenderTarget*& bound : boundColour)
        bound = nullptr;
    boundDepth = nullptr;
}

// Returns a shared target or a freshly loaded one. The unnamed owner argument plays no part in the
// choice.
TRenderTarget* TDxRenderTargetManager::CreateRenderTarget(TName name, int width, int height, int format,
                                                          int32_t shareable, int, int flags)
{
    for (int i = 0; i < targets.Count(); ++i)
    {
        TDxRenderTarget& target = targets[i];
        // The size only has to be large enough: a 256x256 request can get a live 512x512 target of
        // the same format, which keeps its 512x512 size while its count goes from 1 to 2. Deleted
        // slots have the count -1 and so never match.
        if (target.referenceCount > 0 && target.shareable != 0 && target.width >= width && target.height >= height &&
            target.engineFormat == format)
        {
            ++target.referenceCount;
            target.name = name;
            return &target;
        }
    }
    TDxRenderTarget* target = nullptr;
    const char* note = "recycle";
    // The slot freed last is reused first: with freeCount 2 this takes freeList[1] and leaves 1.
    if (freeCount > 0)
        target = freeList[--freeCount];
    else
    {
        note = "new";
        targets.SetCount(targets.Count() + 1);
        target = &targets[targets.Count() - 1];
    }
    LOG_PRINT("TDxRenderTargetManager::CreateRenderTarget(): ", "%s %dx%d %d '%s'", note, width, height, format,
              name.asChar());
    target->name = name;
    target->flags = flags;
    target->width = width;
    target->height = height;
    target->engineFormat = format;
    target->depthFlag = IsDepthFormat(format) ? 1 : 0;
    target->shareable = shareable;
    TDxTexture& texture = target->texture;
    texture.name = name;
    texture.width = width;
    texture.height = height;
    texture.depth = 1;
    texture.levels = 1;
    texture.type = TTexture::Type2D;
    texture.format = format;
    // The target makes the texture's Direct3D object.
    texture.flags = TDxTexture::FlagNoDeviceTexture;
    // Loading creates the surface from the fields above, so they must all be set before this call.
    target->Request();
    target->referenceCount = 1;
    return target;
}

void TDxRenderTargetManager::DeleteRenderTarget(TDxRenderTarget* target)
{
    LOG_PRINT("TDxRenderTargetManager::DeleteRenderTarget(): ", "delete '%s'", target->name.asChar());
    if (target->state != TResource::StateUnloaded)
        target->Release();
    if (freeCount < MaxTargets)
        freeList[freeCount++] = target;
    // Takes the slot out of sharing until CreateRenderTarget sets the count back to 1.
    target->referenceCount = -1;
}

TRenderTarget* TDxRenderTargetManager::GetActiveRenderTarget(int index)
{
    if (index < 0 || index >= TDxRenderTarget::MaxOutputs)
        return nullptr;
    return boundColour[index];
}

void TDxRenderTargetManager::OnDeviceLost()
{
    // A lock still open ends here too, without its pixels being written back.
    TDxRenderTarget::ReleaseLockSurfaces();
}

// Reads MaxOutputs entries, so the caller passes a full array with null for the unused outputs.
void TDxRenderTargetManager::RememberBinding(TRenderTarget* const* colour, TRenderTarget* depth)
{
    for (int i = 0; i < TDxRenderTarget::MaxOutputs; ++i)
        boundColour[i] = colour[i];
    boundDepth = depth;
}

// Clears each place the target is bound, so that the getters do not return it afterwards.
void TDxRenderTargetManager::ForgetBinding(const TRenderTarget* target)
{
    for (TRenderTarget*& bound : boundColour)
        if (bound == target)
            bound = nullptr;
    if (boundDepth == target)
        boundDepth = nullptr;
}
