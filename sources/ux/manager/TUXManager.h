#pragma once
// TUXManager: the manager "UX", which ties the UX records of the loaded
// cluster to the running program. It owns no controls: forms, layers and
// controls are records held by one control manager per class. The manager
// binds the code-side instances (UX::TInstance) to their instance records,
// routes the mouse and the keys to the controls of the two layers (layer 1
// over layer 0), keeps the focused and the capture control, draws the layers
// with their effects, and plays a style's click sound.
//
// Rules:
// - Registered in the program's first static group (__LinkAnchorUX), before
//   any control manager or instance registers with it.
// - Array manager of the instance records (176) and the transition styles
//   (178), memory manager of the key-bound controls block (key 176).
// - A missing layer (a cluster without UX records) counts as empty.
// - An unload forgets the focus and the capture, and releases the callbacks
//   of every control's events.
// Main thread only.

#include "core/cluster/TClusterMethods.h"
#include "engine/input/TInputBind.h"
#include "engine/input/TInputFocus.h"
#include "engine/input/TInputMethods.h"
#include "engine/renderinterfaces/TDeviceMethods.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/resources/TResourceMethods.h"
#include "ux/LinkAnchorUX.h"
#include "ux/forms/TFader.h"
#include "ux/forms/TKeyBinding.h"
#include "ux/forms/TMouse.h"
#include "ux/manager/TUXRecords.h"

#include <cstdint>

class TInputCursor;
class TNodeObject;

namespace UX {
class TControl;
class TInstance;
class TLayer;
} // namespace UX

class TControlManager;

class TUXManager : public TManager,
                   public TClusterMethods,
                   public TInputFocus,
                   public TResourceMethods,
                   public TDeviceMethods,
                   public TInputMethods
{
public:
    static constexpr int MaxControlManagers = 64;
    static constexpr int MaxInputEvents = 16;
    static constexpr int MaxInstances = 128;
    static constexpr int LayerCount = 2;
    static constexpr int32_t MemoryKey = 176;
    static constexpr int FocusLevel = 4;
    static constexpr float FaderDuration = 1.0f;

    TUXManager();
    ~TUXManager() override;

    // Cluster arrays and the key-bound controls block.
    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;
    int GetBlockCount() override { return 1; }
    int GetDataSize() override { return static_cast<int>(sizeof(UX::TKeyBoundBlock)); }
    int GetBlock(int index, const void** data, int32_t* size) override;
    int SetBlock(int index, const void* data, int32_t size) override;

    // Manager hooks.
    void BeginManager() override;
    // Releases the callbacks assigned to the loaded cluster's controls: the
    // device's end takes the cluster's listeners before the resources close
    // the last cluster, so no unload reaches this manager then.
    void FinalizeManager() override;
    void RenderManager() override;
    void UpdateManager(float dt) override;

    // Cluster, device and input listeners.
    void OnClusterLoad() override;
    void OnClusterUnload() override;
    void OnDeviceChanged() override;
    int OnUpdate() override;
    int OnActivate() override;
    void OnDeactivate() override;
    void OnInput(float dt) override;
    void OnInputEvent(const TInputBind& event) override;
    void OnFrame() override;

    // Shows the form of the registered instance of that name; nothing for an
    // unknown name.
    void ShowForm(TName name);
    // The instance's registration number, or -1 when the list is full.
    int RegisterInstance(UX::TInstance* instance);
    void RegisterControlManager(TControlManager* manager);
    void SetFocus(UX::TControl* control);
    void SetCapture(UX::TControl* control);

    UX::TControl* GetFocus() const { return pFocus; }
    UX::TControl* GetCapture() const { return pCapture; }
    // Layer 0 or 1; null when the cluster has no such layer.
    UX::TLayer* GetLayer(int index) const;
    // The last control of the layer's list at the start of this input pass.
    UX::TControl* GetTopControl(int layer) const { return aTopControl[layer]; }
    UX::TFader& GetFader() { return fader; }
    const UX::TMouse& GetMouse() const { return mouse; }
    int GetControlManagerCount() const { return controlManagerCount; }
    TControlManager* GetControlManager(int index) const { return aControlManager[index]; }
    int GetInstanceCount() const { return instanceCount; }
    UX::TInstance* GetInstance(int index) const { return aInstance[index]; }
    int GetInstanceRecordCount() const { return instanceRecordCount; }
    UX::TInstanceObject* GetInstanceRecord(int index) const { return &pInstanceRecords[index]; }
    int IsInputClaimed() const { return inputClaimed; }
    int IsFocusActive() const { return focusActive; }

    // The click sound of the first style with that id, or null.
    TNodeObject* FindClickSound(TName style) const;
    // Rebuilds the language variants of every control image.
    void UpdateLocalization();
    // Whether ux_show lets the layers draw.
    static bool IsShown();

private:
    void _FitLayers();
    void _DispatchKeyBound(int& handled);
    // Dispatches the first binding of the control that takes part and
    // matches an event of this frame; true when one did.
    bool _MatchBinding(UX::TControl* control, const UX::TKeyBinding& binding);
    void _SampleButtons();
    void _ClearHoverMarks();
    void _ClearKeyBoundCaches();
    void _AppendFader();
    void _ReleaseAllEvents();

    int32_t controlManagerCount = 0;
    TControlManager* aControlManager[MaxControlManagers] = {};
    UX::TControl* pFocus = nullptr;
    UX::TControl* pCapture = nullptr;
    int32_t inputQueueCount = 0;
    TInputBind aInputQueue[MaxInputEvents] = {};
    int32_t frameInputCount = 0;
    TInputBind aFrameInput[MaxInputEvents] = {};
    UX::TKeyBoundBlock keyBound;
    UX::TMouse mouse;
    TInputCursor* pCursor = nullptr;
    int32_t inputClaimed = 0;
    int32_t focusActive = 0;
    UX::TTransitionStyle* pStyles = nullptr;
    int32_t styleCount = 0;
    UX::TInstanceObject* pInstanceRecords = nullptr;
    int32_t instanceRecordCount = 0;
    int32_t instanceCount = 0;
    UX::TInstance* aInstance[MaxInstances] = {};
    UX::TFader fader{FaderDuration};
    UX::TControl* aTopControl[LayerCount] = {};
};

// The UX manager; null until it is constructed.
extern TUXManager* g_UXManager;
