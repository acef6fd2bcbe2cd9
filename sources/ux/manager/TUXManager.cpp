// The UX manager's registration, its cluster records and memory block, its
// listeners, and the operations the framework and the front end call.
#include "ux/manager/TUXManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "engine/input/TInputManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "ux/forms/TControl.h"
#include "ux/manager/TControlManager.h"
#include "ux/forms/TForm.h"
#include "ux/forms/TInstance.h"
#include "ux/forms/TLayer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

// Its address is given to the registration in __LinkAnchorUX, and the destructor clears it.
TUXManager* g_UXManager = nullptr;

namespace {

constexpr const char* UXManagerSourceName = "sources/ux/ux.manager";

} // namespace

// The two statics are made in order on the first call: the manager is constructed, then
// registered. Later calls only return the stored result, so any constructor may call this.
int __LinkAnchorUX()
{
    // Made on first use, so that the program's entry, the control managers
    // and the instances find it whatever order their units start in.
    static TUXManager manager;
    static const int registered = g_ManagerManager->RegisterManager("UX", "UX", &g_UXManager, &manager);
    return registered;
}

namespace {

[[maybe_unused]] const int s_Registered = __LinkAnchorUX();

} // namespace

TUXManager::TUXManager()
{
    keyBound = UX::TKeyBoundBlock{};
    if (g_Cluster)
    {
        // One object serves both record classes, which GetArray and SetArray tell apart by type
        // id. The key-bound controls travel separately as a memory block under MemoryKey.
        g_Cluster->AddManager(this, &UX::TInstanceObject::Description());
        g_Cluster->AddManager(this, &UX::TTransitionStyle::Description());
        g_Cluster->AddMemoryManager(this, MemoryKey);
    }
    // On no level until it begins; reached until a focus walk says otherwise.
    group = 0;
    level = TInputFocus::NoLevel;
    updated = 1;
}

TUXManager::~TUXManager()
{
    // Leaves the pointer alone if it names another manager.
    if (g_UXManager == this)
        g_UXManager = nullptr;
}

int TUXManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        {UX::TInstanceObject::TypeId, pInstanceRecords, instanceRecordCount, &UX::TInstanceObject::Description()},
        {UX::TTransitionStyle::TypeId, pStyles, styleCount, &UX::TTransitionStyle::Description()},
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TUXManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    if (!data)
        count = 0;
    if (typeId == UX::TInstanceObject::TypeId)
    {
        // Records and instances are matched by position alone, so any count other than 0 or the
        // number of registered instances stops the program: with 12 instances, 11 records abort
        // the load.
        if (count != 0 && count != instanceCount)
            __Abort("TUXManager::SetArray", UXManagerSourceName, __LINE__, "invalid instance count %d (should be %d)",
                    count, instanceCount);
        pInstanceRecords = count != 0 ? static_cast<UX::TInstanceObject*>(data) : nullptr;
        instanceRecordCount = count;
        for (int i = 0; i < count; ++i)
        {
            UX::TInstanceObject& record = pInstanceRecords[i];
            // Replaces whatever pointer the image held with the live instance of the same number;
            // OnClusterLoad and ShowForm go through it.
            record.pInstance = aInstance[i];
            // Cache words of an image mean nothing in this process.
            for (UX::TControlReference& reference : record.aReference)
                reference.cached = nullptr;
        }
        return 0;
    }
    if (typeId == UX::TTransitionStyle::TypeId)
    {
        pStyles = count != 0 ? static_cast<UX::TTransitionStyle*>(data) : nullptr;
        styleCount = count;
        return 0;
    }
    // Neither record class matched, so nothing was taken.
    return 1;
}

void TUXManager::_ClearKeyBoundCaches()
{
    for (UX::TControlReference& entry : keyBound.aControl)
        entry.Forget();
}

int TUXManager::GetBlock(int index, const void** data, int32_t* size)
{
    (void)index;
    // The caller gets the address of the live block, so cached control pointers are dropped first
    // and do not end up in the data it reads.
    _ClearKeyBoundCaches();
    *data = &keyBound;
    *size = static_cast<int32_t>(sizeof(keyBound));
    return 0;
}

int TUXManager::SetBlock(int index, const void* data, int32_t size)
{
    (void)index;
    // The old entries are forgotten while they are still intact; the reset after it would
    // overwrite them. Entries copied in later only have their cache word set to null, since that
    // word came from the image.
    _ClearKeyBoundCaches();
    // Resetting before the checks means that refused data leaves an empty block, and a short block
    // leaves defaults in the part it does not cover.
    keyBound = UX::TKeyBoundBlock{};
    if (!data || size < 0)
        return 1;
    if (size > static_cast<int32_t>(sizeof(keyBound)))
    {
        LOG_ERROR("TUXManager::SetBlock(): error: ", "block of %d bytes, %d taken; the excess is ignored", size,
                  static_cast<int>(sizeof(keyBound)));
        size = static_cast<int32_t>(sizeof(keyBound));
    }
    std::memcpy(&keyBound, data, static_cast<size_t>(size));
    for (UX::TControlReference& entry : keyBound.aControl)
        entry.cached = nullptr;
    // Entries beyond the bytes given are empty.
    const int32_t held =
        size < static_cast<int32_t>(offsetof(UX::TKeyBoundBlock, aControl))
            ? 0
            : static_cast<int32_t>((size - offsetof(UX::TKeyBoundBlock, aControl)) / sizeof(UX::TControlReference));
    // Only references that arrived whole count: bytes for two and a half entries give 2. The size
    // test above also keeps the unsigned subtraction from wrapping when the block ends before the
    // array.
    const int32_t limit = std::min<int32_t>(held, UX::TKeyBoundBlock::Capacity);
    if (keyBound.count < 0 || keyBound.count > limit)
    {
        LOG_ERROR("TUXManager::SetBlock(): error: ", "%d key-bound controls, %d taken; the excess is ignored",
                  keyBound.count, limit);
        keyBound.count = std::clamp(keyBound.count, 0, limit);
    }
    return 0;
}

// Joins the services that exist at this point; one that is still null is skipped and not tried
// again here.
void TUXManager::BeginManager()
{
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
    if (g_DeviceManager)
        g_DeviceManager->AddMethod(this);
    if (g_InputManager)
    {
        g_InputManager->AddListener(this);
        g_InputManager->RegisterInputFocus(this, FocusLevel);
    }
}

void TUXManager::FinalizeManager()
{
    // Cleared directly and not through SetFocus, so no KillFocus runs during shutdown.
    pFocus = nullptr;
    pCapture = nullptr;
    _ReleaseAllEvents();
}

UX::TLayer* TUXManager::GetLayer(int index) const
{
    // Bounded by the records loaded as well as by LayerCount, so callers must expect null before a
    // cluster is loaded or when it brings fewer layers.
    if (!g_UXLayerManager || index < 0 || index >= std::min(g_UXLayerManager->GetCount(), LayerCount))
        return nullptr;
    return g_UXLayerManager->Get(index);
}

void TUXManager::_FitLayers()
{
    for (int i = 0; i < LayerCount; ++i)
    {
        if (UX::TLayer* layer = GetLayer(i))
            layer->FitToScreen();
    }
}

void TUXManager::_AppendFader()
{
    // Runs after every load, because the layer's effect list is run-time data of a cluster record.
    // AddEffect ignores the fader if it is already there.
    if (UX::TLayer* layer = GetLayer(1))
        layer->AddEffect(&fader);
}

// The records must have been adopted by SetArray before this runs, since that is where their
// instance pointers are filled in.
void TUXManager::OnClusterLoad()
{
    if (g_InputManager)
    {
        pCursor = g_InputManager->FindCursor(TName("Mouse"));
        // When no cursor of that name is found, the input manager keeps the one it has.
        if (pCursor)
            g_InputManager->SetCursor(pCursor);
    }
    for (int i = 0; i < instanceRecordCount; ++i)
    {
        if (pInstanceRecords[i].pInstance)
            pInstanceRecords[i].pInstance->Initialize();
    }
    _FitLayers();
    _AppendFader();
}

// Walks the records in place, so it has to run while the control managers still hold their arrays.
// Classes without records are passed over by their count of 0.
void TUXManager::_ReleaseAllEvents()
{
    for (int i = 0; i < controlManagerCount; ++i)
    {
        TControlManager* manager = aControlManager[i];
        for (int j = 0; j < manager->GetCount(); ++j)
            manager->GetControl(j)->ReleaseEvents();
    }
}

// The cluster's controls go: nothing may point at them any more, and the
// callbacks assigned to their events are released. The key-bound controls
// were the cluster's too: a next cluster without a block of its own must not
// find its controls under their handles.
void TUXManager::OnClusterUnload()
{
    _ClearKeyBoundCaches();
    keyBound = UX::TKeyBoundBlock{};
    // Set to null without SetFocus, so that no focus callback runs on a control that is about to
    // go.
    pFocus = nullptr;
    pCapture = nullptr;
    aTopControl[0] = aTopControl[1] = nullptr;
    pCursor = nullptr;
    UX::TForm::ForgetActive();
    _ReleaseAllEvents();
}

// The layers take their size from the device, so they are fitted again after it changes.
void TUXManager::OnDeviceChanged()
{
    _FitLayers();
}

// The first record whose instance has the name decides, and the control shown is its reference 0,
// so a form's record must list the form itself first. An unknown name, an empty record or a
// reference that resolves to nothing shows nothing.
void TUXManager::ShowForm(TName name)
{
    for (int i = 0; i < instanceRecordCount; ++i)
    {
        UX::TInstanceObject& record = pInstanceRecords[i];
        if (!record.pInstance || record.pInstance->GetName() != name)
            continue;
        if (record.referenceCount < 1)
            return;
        if (UX::TControl* form = record.aReference[0].Resolve())
            form->Show(0);
        return;
    }
}

// The number returned is the instance's place in construction order, and the cluster's records
// must follow the same order. A refused instance gets -1, which makes its Initialize return at
// once.
int TUXManager::RegisterInstance(UX::TInstance* instance)
{
    if (instanceCount >= MaxInstances)
    {
        LOG_ERROR("TUXManager::RegisterInstance(): error: ", "%d instances registered already; '%s' is refused",
                  MaxInstances, instance->GetName().asChar());
        return -1;
    }
    aInstance[instanceCount] = instance;
    return instanceCount++;
}

// The order of calls is the order in which controls are walked. A refused manager is unknown to
// FindControl and to the release of events.
void TUXManager::RegisterControlManager(TControlManager* manager)
{
    if (controlManagerCount >= MaxControlManagers)
    {
        LOG_ERROR("TUXManager::RegisterControlManager(): error: ", "%d control managers registered already",
                  MaxControlManagers);
        return;
    }
    aControlManager[controlManagerCount++] = manager;
}

void TUXManager::SetFocus(UX::TControl* control)
{
    if (control == pFocus)
        return;
    UX::TControl* previous = pFocus;
    // Changed before either callback runs, so code called from KillFocus already sees the new
    // focus.
    pFocus = control;
    if (previous)
        previous->KillFocus();
    // Reads the member again and not the argument, because KillFocus may have moved or cleared the
    // focus.
    if (pFocus)
        pFocus->Focus();
}

// Only records the control; no callback runs, and null ends the capture.
void TUXManager::SetCapture(UX::TControl* control)
{
    pCapture = control;
}

// The first style with the id wins. Null means either that no style has it or that the style has
// no click sound.
TNodeObject* TUXManager::FindClickSound(TName style) const
{
    for (int i = 0; i < styleCount; ++i)
    {
        if (pStyles[i].id == style)
            return pStyles[i].pSoundOnClick;
    }
    return nullptr;
}
