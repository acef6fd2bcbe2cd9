#pragma once
// UX::TControl: the base of every UX control (forms, layers, buttons ...). A
// control is a record of a cluster image, used in place: it keeps its parent
// and children, its look in each of six interaction states, its rectangle in
// the 1920 x 1200 reference space, its key bindings and 17 events.
//
// Rules:
// - The record is a memory image: fields keep this order, pointer fields are
//   relocated by the loader (UX_CONTROL_FIELDS), the events are run
//   time only (assigned by code, emptied at every load and unload), and so
//   are the texture pointers of Base and Current (null after every load).
// - A look is animated between states: a state change starts a transition
//   whose length is the target state's time; every step recomputes Current
//   from Base and the two states' looks.
// - Layout places Current in screen pixels inside the parent's content
//   rectangle: scale modes fit the reference space to the parent, anchors
//   pin sides to the parent's edges.
// - The hooks (slots 1-18, all prefixed '_') do nothing in the base and are
//   what control classes override; the operations without '_' are the
//   framework's. Capacities: 512 children, 16 bindings; a further one is
//   refused with an error line.
// Main thread only.

#include "core/system/TName.h"
#include "ux/controls/TCellValue.h"
#include "ux/forms/TEvent.h"
#include "ux/controls/TImage.h"
#include "ux/forms/TKeyBinding.h"
#include "ux/forms/TMouse.h"
#include "ux/forms/TObject.h"
#include "ux/forms/TRect.h"
#include "ux/forms/TTransition.h"

#include <cstdint>

class TTexture;

namespace UX {

// What OnUpdateSize hands its callbacks: the parent's content rectangle and
// current scale, which a handler may change before the control is placed.
struct TUpdateSizeArgs
{
    TRect parent;
    float scaleX;
    float scaleY;
};

class TControl : public TObject
{
public:
    static constexpr int MaxChildren = 512;
    static constexpr int MaxBindings = 16;

    // Flags.
    static constexpr int32_t FlagEnabled = 0x1;
    static constexpr int32_t FlagParentEnabled = 0x2;
    static constexpr int32_t FlagVisible = 0x4;
    static constexpr int32_t FlagParentVisible = 0x8;
    static constexpr int32_t FlagActive = 0x10;
    static constexpr int32_t FlagFocusable = 0x20;
    static constexpr int32_t FlagFocused = 0x40;
    static constexpr int32_t FlagContainsFocus = 0x80;
    static constexpr int32_t FlagMouseTransparent = 0x100;
    static constexpr int32_t FlagCapturesMouse = 0x400;
    static constexpr int32_t FlagPassThrough = 0x800;
    static constexpr int32_t FlagMessageSink = 0x1000;
    static constexpr int32_t FlagAlwaysUpdate = 0x2000;
    static constexpr int32_t FlagPressed = 0x4000;
    static constexpr int32_t FlagHovered = 0x8000;
    static constexpr int32_t FlagMouseDown = 0x10000;
    static constexpr int32_t FlagChildHovered = 0x20000;
    static constexpr int32_t FlagHoverMark = 0x40000;
    static constexpr int32_t FlagChanged = 0x100000;
    static constexpr int32_t FlagSizeSet = 0x200000;
    static constexpr int32_t FlagPositionSet = 0x400000;
    static constexpr int32_t FlagsConstructed = FlagEnabled | FlagParentEnabled | FlagVisible | FlagParentVisible;

    // States, indices into aTransition; StateNone: no transition runs.
    static constexpr int32_t StateHidden = 0;
    static constexpr int32_t StateFocused = 1;
    static constexpr int32_t StateNormal = 2;
    static constexpr int32_t StatePressed = 3;
    static constexpr int32_t StateDisabled = 4;
    static constexpr int32_t StateHovered = 5;
    static constexpr int32_t StateCount = 6;
    static constexpr int32_t StateNone = 6;

    // Anchors.
    static constexpr int32_t AnchorLeft = 0x1;
    static constexpr int32_t AnchorRight = 0x2;
    static constexpr int32_t AnchorTop = 0x4;
    static constexpr int32_t AnchorBottom = 0x8;
    static constexpr int32_t AnchorCentreVertical = 0x10;
    static constexpr int32_t AnchorCentreHorizontal = 0x20;

    // Scale modes: 0 keeps the scale; 1 and 2 fit the reference width (1920)
    // or height (1200) to the parent's; 3 and 4 fit the own width or height.
    static constexpr int32_t ScaleKeep = 0;
    static constexpr int32_t ScaleReferenceWidth = 1;
    static constexpr int32_t ScaleReferenceHeight = 2;
    static constexpr int32_t ScaleOwnWidth = 3;
    static constexpr int32_t ScaleOwnHeight = 4;

    // Events, in record order.
    enum TEventIndex : int32_t
    {
        EventClick,
        EventMouseDown,
        EventMouseUp,
        EventBeginDraw,
        EventDraw,
        EventEndDraw,
        EventFocus,
        EventLostFocus,
        EventShow,
        EventHide,
        EventMouseEnter,
        EventMouseLeave,
        EventVisibilityChanged,
        EventEnabledChanged,
        EventUpdateSize,
        EventUpdate,
        EventMessage,
        EventCount
    };

    struct TMargins
    {
        float left = 0.0f;
        float top = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
    };

    // Enabled and visible (0xF), normal state, no transition.
    TControl();
    TControl(const TControl&) = default;
    TControl& operator=(const TControl&) = default;

    // Hooks, slots 1 to 18 after the destructor.
    virtual int _Initialize() { return 0; }
    virtual int _BindKeys() { return 0; }
    virtual int _OnShow() { return 0; }
    virtual int _OnHide() { return 0; }
    virtual int _OnEnable() { return 0; }
    virtual int _OnDisable() { return 0; }
    virtual int _OnFocus() { return 0; }
    virtual int _OnLostFocus() { return 0; }
    virtual int _Update(TMouse* mouse, float frameTime, int changed);
    virtual int _DrawContent() { return 0; }
    virtual int _Refresh() { return 0; }
    virtual int _OnClick(TMouse* mouse);
    virtual int _OnMouseUp(TMouse* mouse);
    virtual int _OnMouseDown(TMouse* mouse);
    virtual int _OnMouseEnter(TMouse* mouse);
    virtual int _OnMouseLeave(TMouse* mouse);
    virtual int _CopyFrom(const TControl* source);
    // The dispatch's result.
    virtual int _OnMessage(TControl* sender, const TName* message);

    // Visibility and enabled state.
    void Show(int force);
    void Hide();
    void Enable();
    void Disable();
    bool IsVisible() const { return (Flags & (FlagVisible | FlagParentVisible)) == (FlagVisible | FlagParentVisible); }
    bool IsEnabled() const { return (Flags & (FlagEnabled | FlagParentEnabled)) == (FlagEnabled | FlagParentEnabled); }

    // Focus: 0 when the focus moved, 1 when it stayed or nothing can take it.
    int Focus();
    void KillFocus();
    void Activate();
    void Deactivate(int up);

    // Named messages: the OnMessage hook's result, or 1 when a message sink
    // above the sender took it.
    int DispatchMessage(TControl* sender, const TName* message, int forwarded);

    // Children: a 513th child is refused; RemoveChild answers 1 for a control
    // that is no child.
    void AddChild(TControl* child);
    int RemoveChild(TControl* child);
    int GetChildCount() const;
    TControl* GetChild(int index) const { return aChild[index]; }

    // Rectangles, in the control's own reference units (SetScreenRect: screen
    // pixels). A width or height of -1 takes the normal state image's.
    void SetRect(float x, float y, float width, float height);
    void SetScreenRect(float x, float y, float width, float height);
    void SetPosition(float x, float y);
    void SetSize(float width, float height);
    void SetBackgroundImage(TTexture* texture, int resize);
    void SetPressed(int pressed, int immediate);
    void Refresh();
    void Initialize();
    // A 17th binding is refused; 0 when appended.
    int AddBinding(TName message, TName inputText, int32_t scope);
    int GetBindingCount() const;

    // The per-frame passes.
    void Update(TMouse* mouse, float frameTime);
    void Draw();
    void RouteMouse(TMouse* mouse);
    void Layout(int recursive);
    // One step of the look's animation.
    void Step(float frameTime);

    // Tab order inside the subtree; null when no control takes the focus.
    TControl* FindNextTab(int32_t tabIndex);
    TControl* FindPrevTab(int32_t tabIndex);
    int IsAncestorOf(const TControl* control) const;
    int IsInTopForm() const;
    bool IsForm() const;
    // The nearest ancestor-or-self form, else the root.
    TControl* GetForm();

    TEvent& GetEvent(int index);

    // A control's text in the look's font, for the classes that show one.
    static void DrawText(const TRect& rect, const TTransition& look, const TCellValue* text);

    // Assigns a last OnClick callback to the control and every control below
    // (once: a second wiring changes nothing).
    template <class Owner, class Sender, class Argument>
    void AssignLastClickToSubtree(Owner* owner, void (Owner::*function)(Sender*, Argument*))
    {
        OnClick.AssignLastOnce(owner, function);
        for (int i = 0; i < GetChildCount(); ++i)
        {
            if (aChild[i])
                aChild[i]->AssignLastClickToSubtree(owner, function);
        }
    }

    // Releases the callbacks of every event, the class's own included.
    virtual void ReleaseEvents();
    // Holds the counts and states of a loaded record within their ranges,
    // with an error line for each one cut.
    void _ClampLoaded(const char* className, int index);
    // A loaded count outside 0..capacity is held within it with an error
    // line; 1 when it was cut.
    static int ClampLoadedCount(int32_t& count, int32_t capacity, const char* className, int index, const char* what);

    // The text of a button or label (id and characters); other classes
    // have none and keep theirs.
    void SetCellValue(const TCellValue& value);

    TName Type;
    TName DataField;
    TName Style;
    int32_t Flags = FlagsConstructed;
    int32_t TabIndex = 0;
    TTransition aTransition[StateCount];
    int32_t State = StateNormal;
    int32_t TargetState = StateNone;
    float TransitionTime = 0.0f;
    float TransitionLeft = 0.0f;
    TTransition Base;
    TTransition Current;
    TRect Rect;
    TRect ContentRect;
    int32_t Anchors = 0;
    TMargins AnchorMargins;
    int32_t reserved = 0;
    int32_t ScaleMode = ScaleKeep;
    TControl* pParent = nullptr;
    int32_t childCount = 0;
    TControl* aChild[MaxChildren] = {};
    TImage BackgroundImage;
    int32_t bindingCount = 0;
    TKeyBinding aBinding[MaxBindings];
    TEvent OnClick;
    TEvent OnMouseDown;
    TEvent OnMouseUp;
    TEvent OnBeginDraw;
    TEvent OnDraw;
    TEvent OnEndDraw;
    TEvent OnFocus;
    TEvent OnLostFocus;
    TEvent OnShow;
    TEvent OnHide;
    TEvent OnMouseEnter;
    TEvent OnMouseLeave;
    TEvent OnVisibilityChanged;
    TEvent OnEnabledChanged;
    TEvent OnUpdateSize;
    TEvent OnUpdate;
    TEvent OnMessage;
    void* pUserObject = nullptr;
    int32_t RowIndex = 0;

private:
    void _EvaluateState(int immediate);
    void _StartTransition(int32_t state, int immediate);
    void _StoreAnchorMargins(float x, float y, float width, float height);
    void _PassParentVisibility(bool visible);
    void _PassParentEnabled(bool enabled);
    void _LoseActive();
    void _MouseEnter(TMouse* mouse);
    void _MouseLeave(TMouse* mouse);
    void _MouseButtons(TMouse* mouse);
    void _FireEnterLeave(int index, TMouse* mouse);
    void _PlayClickSound();
    void _ReleaseCaptureIfHeld();
    TControl* _FindTab(int32_t tabIndex, bool next);
};

} // namespace UX
