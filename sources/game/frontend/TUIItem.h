#pragma once
// TUIItem: the base of every widget of the game's toolkit, a node of an item
// tree with a rectangle, edge anchors, visibility, enabled and focus state,
// an optional style, a text, up to four hotkeys and the callback lists through
// which the screens' code reacts (each fired with the item).
//
// Items are made by name through the plug-in registry (interface "TUIItem";
// see UIItemPlugin.h): as roots by TUIManager::CreateItem, as children by
// CreateChild. Deleting an item deletes its subtree and its callbacks; the
// manager's focus and capture pointers are not touched, so items go as whole
// trees (TUIManager::Clear, or their owner), never singly while referenced.
//
// The manager drives two traversals over its roots every frame: ProcessInput
// in its update (parents before children, earlier siblings first; the first
// consumer of the click wins) and Render in its render step (later siblings
// on top).

#include "core/math/TColor.h"
#include "core/math/TVector.h"
#include "core/system/TName.h"
#include "core/system/TPlugin.h"
#include "core/system/templates/DArray.h"
#include "core/system/templates/SString.h"
#include "game/frontend/TCallback.h"
#include "game/frontend/TUIAnchors.h"

#include <cstdint>

class TInput;
struct TUIStyle;
struct TUIIcon;
class TUIItem;

using TUIItemCallback = TCallback<TUIItem*>;
using TUIItemList = TCallbackList<TUIItem*>;
// Called as (item, the other item of the focus change).
using TUIFocusHandler = TCallback<TUIItem*, TUIItem*>;

class TUIItem : public TPlugin
{
public:
    // Flags.
    static constexpr uint32_t FlagDisabled = 0x2;
    static constexpr uint32_t FlagPressed = 0x4;
    static constexpr uint32_t FlagChecked = 0x8;
    static constexpr uint32_t FlagMarked = 0x10;
    static constexpr uint32_t FlagHovered = 0x20;
    static constexpr uint32_t FlagHidden = 0x40;
    static constexpr uint32_t FlagInputWhileHidden = 0x80;
    static constexpr uint32_t FlagValueLocked = 0x100;
    static constexpr uint32_t FlagCountsHover = 0x200;
    static constexpr uint32_t FlagModal = 0x400;
    static constexpr uint32_t FlagVirtualResolution = 0x800;
    static constexpr uint32_t FlagVirtualResolutionArgument = 0x1000;
    static constexpr uint32_t FlagTextFarMargins = 0x2000;
    static constexpr uint32_t FlagSilent = 0x4000;
    static constexpr uint32_t FlagWrap = 0x8000;
    static constexpr uint32_t FlagGlow = 0x10000;
    static constexpr uint32_t FlagTrackIgnoresClicks = 0x20000;
    static constexpr uint32_t FlagHideOnDeviceReset = 0x40000;

    static constexpr int MaxHotkeys = 4;
    static constexpr int TextCapacity = 128;
    static constexpr float DefaultFontSize = 20.0f;
    static constexpr int32_t DefaultTextMode = 15;

    TUIItem();
    // Deletes the children, every callback list and both handlers.
    ~TUIItem() override;
    TUIItem(const TUIItem&) = delete;
    TUIItem& operator=(const TUIItem&) = delete;

    // Virtual operations, overridden by the widgets.
    virtual int IsFading() { return 0; }
    virtual void OnGotFocus(TUIItem* previous) { (void)previous; }
    // Nonzero keeps the focus.
    virtual int OnLostFocus(TUIItem* next)
    {
        (void)next;
        return 0;
    }
    virtual float GetOpacity() { return opacity; }
    virtual float IsEnabled() { return (flags & FlagDisabled) ? 0.0f : 1.0f; }
    virtual float GetHighlight() { return (flags & FlagHovered) ? 1.0f : 0.0f; }
    virtual void OnMove() {}
    virtual void OnResize() {}
    // The end of every layout pass of the item.
    virtual void Update() {}
    // Nonzero when the item is in the requested state already (or a fade
    // will set it later).
    virtual int OnVisibilityChange(int show, int immediate);
    // Nonzero skips the draw list, the children and DrawOverlay.
    virtual int Draw() { return 0; }
    virtual void DrawOverlay() {}
    virtual void OnInput(float dt, int hovered, int* click)
    {
        (void)dt, (void)hovered, (void)click;
    }

    // Tree.
    // A child of a registered class; an unknown class is the registry's
    // fatal error.
    TUIItem* CreateChild(const char* itemName, const char* className);
    // Appends; the caller sets the parent.
    void AddChild(TUIItem* item);
    // The direct children first, then each child's subtree in turn.
    TUIItem* FindItem(TName itemName);
    int IndexOfChild(const TUIItem* item) const;
    int GetChildCount() const { return children.Count(); }
    TUIItem* GetChild(int index) { return children[index]; }

    // Geometry.
    void SetPosition(const TVector& position);
    void SetSize(const TVector& size);
    void UpdateLayout();
    TVector GetClientSize() const;
    void SetVirtualResolution(float width, float height, float aspect, int flag);
    // The effective resolution from the screen's aspect; lays the item out
    // again when it changed.
    void __UpdateVirtualResolution(int deviceWidth, int deviceHeight);
    // The manager's cursor in the current root's units, relative to the item.
    TVector GetCursorPosition() const;

    // State.
    // SetVisible's second argument: the change runs through the item's fade
    // times, or takes effect at once.
    enum TVisibilityChange : int
    {
        Faded = 0,
        AtOnce = 1,
    };
    // SetVisible's first argument.
    enum TVisibility : int
    {
        Hidden = 0,
        Shown = 1,
    };
    void SetVisible(int show, int immediate);
    void Show(TVisibilityChange change) { SetVisible(Shown, change); }
    void Hide(TVisibilityChange change) { SetVisible(Hidden, change); }
    void SetEnabled(int enable);
    void SetPressed(int on);
    void SetChecked(int on);
    void SetMarked(int on);
    bool IsVisible() const { return (flags & FlagHidden) == 0; }
    bool IsDisabled() const { return (flags & FlagDisabled) != 0; }
    void SetFocus();
    void KillFocus();
    bool HasFocus() const;
    // Fires the click list: 1 when it refused the click, else 0 (the click
    // is consumed and the click sound plays unless the list is empty or the
    // item is silent).
    int Click(int* click);
    // 1 for an unknown input or when the four hotkeys are taken, else 0.
    int AddHotkey(const char* inputName);
    void ClearHotkeys();
    void SetStyle(const char* styleName);
    void SetSizeFromIcon(const TUIIcon* icon);

    // Traversals, called by the manager.
    void ProcessInput(float dt, const TVector& cursor, int* click, TUIItem* capture);
    void Render(const TVector& offset, float parentOpacity);

    int32_t reserved = 0;
    TName name;
    uint32_t flags = 0;
    TUIItem* pParent = nullptr;
    DArray<TUIItem*, 0> children;
    TVector position{0.0f, 0.0f, 0.0f, 1.0f};
    TVector absolutePosition{0.0f, 0.0f, 0.0f, 1.0f};
    TVector size{0.0f, 0.0f, 0.0f, 1.0f};
    float opacity = 1.0f;
    float effectiveOpacity = 1.0f;
    TVector designResolution{0.0f, 0.0f, 0.0f, 1.0f};
    TVector effectiveResolution{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t hotkeyCount = 0;
    TInput* aHotkey[MaxHotkeys] = {};
    TName fontName;
    float fontSize = DefaultFontSize;
    SString<TextCapacity> text;
    DArray<char16_t, 0> wideText;
    // Left, top, right, bottom.
    TVector textMargins{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t textAlignment = 0;
    TColor textColor{1.0f, 1.0f, 1.0f, 1.0f};
    TUIStyle* pStyle = nullptr;
    int32_t textMode = DefaultTextMode;
    int32_t userWord1 = 0;
    TUIFocusHandler* pGotFocusHandler = nullptr;
    int32_t userWord2 = 0;
    TUIFocusHandler* pLostFocusHandler = nullptr;
    TUIItemList clickList;
    TUIItemList showList;
    TUIItemList hideList;
    TUIItemList enableList;
    TUIItemList disableList;
    TUIItemList pressedList;
    TUIItemList releasedList;
    // After the item's own Draw, before its children.
    TUIItemList drawList;
    // Every frame after OnInput while the item is visible.
    TUIItemList updateList;
    // Kept and freed with the item; the toolkit never fires them.
    TUIItemList aSpareList[3];
    // Fired by edits when their text changed or was accepted.
    TUIItemList editList;
    TUIItemList mouseEnterList;
    TUIItemList mouseLeaveList;
    TUIAnchors anchors;
    int32_t indexInParent = 0;

protected:
    // Sets the size without laying the item out; OnResize when it changed.
    void _SetSize(const TVector& newSize);
    // The give-up step of the focus towards next: 1 when the focus item kept
    // it.
    int __ChangeFocus(TUIItem* next);
};
