#pragma once
// TUIManager: the manager "UI" of the game's own widget toolkit. It owns
// - the icon (type 106) and style (type 107) tables of the loaded cluster;
// - the root items: every item made by CreateItem starts as a root;
// - the input state all items share: the sampled cursor, the click of the
//   frame, the modal capture item, the focus item and the menu actions;
// - the per-frame input pass (its update) and draw pass (its render step).
//
// Modal items: every shown item with the modal flag stands in a list in the
// order it was shown; the most recent one is the capture item, so hiding a
// fader does not free the clicks that an open dialog holds.

#include "core/cluster/TClusterMethods.h"
#include "core/math/TVector.h"
#include "core/system/TName.h"
#include "core/system/templates/DArray.h"
#include "engine/input/TInputFocus.h"
#include "engine/renderinterfaces/TDeviceMethods.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/resources/TResourceMethods.h"
#include "game/frontend/TUIIcon.h"
#include "game/frontend/TUIStyle.h"
#include "network/multiplayer/TKeyInfo.h"

#include <cstdint>

struct TInputAction;
struct TInputCursor;
class TUIItem;

class TUIManager : public TManager,
                   public TDeviceMethods,
                   public TClusterMethods,
                   public TResourceMethods,
                   public TKeyInfoFocus
{
public:
    static constexpr int FocusLevel = 4;
    static constexpr float DefaultFontSize = 20.0f;

    TUIManager();
    ~TUIManager() override;

    // Manager hooks.
    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;
    void BeginManager() override;
    void RenderManager() override;
    void UpdateManager(float dt) override;

    // Listeners.
    void OnClusterUnload() override { Clear(); }
    void OnClusterLoad() override;
    void OnDeviceReset() override;
    // Whether the keys belong to something else than the game's machines
    // and hotkeys: an edit holds the text input, or the console is shown.
    bool HasInputFocus() override;
    // Whether the console is shown ("console_show"): while it is, every key
    // is the console's.
    static bool IsConsoleShown();

    // A root item of a registered class, sized and laid out; null for an
    // unknown class.
    TUIItem* CreateItem(const char* className, const char* itemName, float width, float height);
    // Deletes every root (with its subtree) and forgets the capture and the
    // focus item.
    void Clear();
    // The first record of that name; null and an error line when missing.
    TUIIcon* __FindIcon(const char* iconName);
    TUIStyle* __FindStyle(const char* styleName);

    int GetRootCount() const { return roots.Count(); }
    TUIItem* GetRoot(int index) { return roots[index]; }
    // Modal items: showing one makes it the capture; hiding one makes the
    // most recently shown one still shown the capture.
    void __ModalShown(TUIItem* item);
    void __ModalHidden(TUIItem* item);
    TUIItem* GetCaptureItem() const { return pCapture; }

    DArray<TUIItem*, 0> roots;
    TVector cursorPosition{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t click = 0;
    int32_t hoveredCount = 0;
    int32_t hotkeyClick = 0;
    TUIItem* pCapture = nullptr;
    TUIItem* pFocus = nullptr;
    TInputAction* pMenuUp = nullptr;
    TInputAction* pMenuDown = nullptr;
    TInputAction* pMenuLeft = nullptr;
    TInputAction* pMenuRight = nullptr;
    TInputAction* pMenuSelect = nullptr;
    TInputAction* pHelpToggle = nullptr;
    TInputAction* pFind = nullptr;
    TInputAction* pChatToggle = nullptr;
    DArray<TUIIcon, 0> icons;
    DArray<TUIStyle, 0> styles;
    TInputCursor* pMouseCursor = nullptr;
    TName defaultFontName;
    float defaultFontSize = DefaultFontSize;

private:
    // The input-focus object at level 4: claims the input while an edit
    // holds the text input.
    class TFocus final : public TInputFocus
    {
    public:
        explicit TFocus(TUIManager* owner) : owner(owner) {}
        // Claimed while an edit holds the text input.
        int OnUpdate() override;
        int OnActivate() override { return 0; }
        void OnDeactivate() override {}
        void OnInput(float dt) override { (void)dt; }

    private:
        TUIManager* owner;
    };

    TFocus focus{this};
    // The shown modal items, in showing order.
    DArray<TUIItem*, 0> modalItems;
};

// The toolkit's manager; every toolkit routine reads it.
extern TUIManager* g_UIManager;

// Process-wide state of the toolkit.
struct TUIState
{
    // Set when a menu or an edit consumed a press of a select key; cleared
    // by the manager in the first frame "menuselect" is not held.
    int32_t selectLatch = 0;
    TInputAction* pSelectAction = nullptr;
    // The edit that receives typed characters, or null.
    TUIItem* pTextInputItem = nullptr;
    // The current root's virtual-to-screen ratio.
    float rootScaleX = 1.0f;
    float rootScaleY = 1.0f;
    // 1 while TUIManager::OnDeviceReset runs.
    int32_t deviceReset = 0;
};

extern TUIState g_UIState;
