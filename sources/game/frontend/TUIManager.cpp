// TUIManager: registration, the record tables, the listeners and the items.
#include "game/frontend/TUIManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "core/system/TPluginRegistry.h"
#include "core/system/TSystemLog.h"
#include "engine/input/TInputManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/system/variables/TDeferredVariable.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "game/frontend/TUIItem.h"

TUIManager* g_UIManager = nullptr;
TUIState g_UIState;

namespace {

// The program's toolkit manager, registered as ("UI", "UI").
struct TUIManagerInstance
{
    // Declared before registered, so the manager is fully built when the next member's initializer
    // registers its address.
    TUIManager manager;
    int registered;
    TUIManagerInstance() : registered(g_ManagerManager->RegisterManager("UI", "UI", &g_UIManager, &manager)) {}
    ~TUIManagerInstance()
    {
        // This runs before the member manager is destroyed, so items deleted by its destructor
        // already find g_UIManager null. The comparison leaves a pointer to another manager alone.
        if (g_UIManager == &manager)
            g_UIManager = nullptr;
    }
};

TUIManagerInstance s_UIManager;

// The first record of the table whose name is the text's.
template <class T>
T* FindRecord(DArray<T, 0>& table, const char* text)
{
    // A null text is looked up as the empty name. The result points into the table itself, so it
    // is valid only while the table keeps its records.
    const TName key(text ? text : "", 0);
    for (int i = 0; i < table.Count(); ++i)
    {
        if (table[i].name == key)
            return &table[i];
    }
    return nullptr;
}

} // namespace

TUIManager::TUIManager()
{
    tier = TierEveryFrame;
    // Runs while the menu stops game time: the items fade in real time.
    flags &= ~FlagSkipIdle;
    // Each type announced here needs its entry in GetArray and its case in SetArray, which hand
    // the tables out and take them in.
    if (g_Cluster)
    {
        g_Cluster->AddManager(this, &TUIIcon::GetDescription());
        g_Cluster->AddManager(this, &TUIStyle::GetDescription());
    }
}

TUIManager::~TUIManager()
{
    for (int i = 0; i < roots.Count(); ++i)
        TrackedDelete(roots[i]);
    roots.Clear();
    // Undoes the SetFocus(this) of BeginManager, so that the key focus does not keep a pointer to
    // a destroyed manager.
    TKeyInfo::SetFocus(nullptr);
}

int TUIManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        ClusterArray(TUIIcon::TypeId, icons, TUIIcon::GetDescription()),
        ClusterArray(TUIStyle::TypeId, styles, TUIStyle::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TUIManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    // Null data with a count of 5 becomes an empty table, as does a negative count, so the loops
    // over the records never run on a null array.
    if (!data || count < 0)
        count = 0;
    switch (typeId)
    {
    case TUIIcon::TypeId:
        icons.Attach(static_cast<TUIIcon*>(data), count);
        return 0;
    case TUIStyle::TypeId:
        styles.Attach(static_cast<TUIStyle*>(data), count);
        return 0;
    default:
        // A type that is not held here is answered with 1 and leaves both tables as they were.
        return 1;
    }
}

void TUIManager::BeginManager()
{
    if (g_DeviceManager)
        g_DeviceManager->AddMethod(this);
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
    else
        TManagerManager::CheckUnlocked("TUIManager::BeginManager");
    // The focus object is a member of this manager, so the registered address lives exactly as
    // long as the manager does.
    if (g_InputManager)
        g_InputManager->RegisterInputFocus(&focus, FocusLevel);
    TKeyInfo::SetFocus(this);
}

void TUIManager::OnClusterLoad()
{
    if (!g_InputManager)
        return;
    // The same action is looked up twice for two uses: pSelectAction decides when the select latch
    // is released, pMenuSelect triggers the current menu item.
    g_UIState.pSelectAction = g_InputManager->FindAction(TName("menuselect"));
    pMouseCursor = g_InputManager->FindCursor(TName("Mouse"));
    if (pMouseCursor)
        g_InputManager->SetCursor(pMouseCursor);
    pMenuDown = g_InputManager->FindAction(TName("menudown"));
    pMenuUp = g_InputManager->FindAction(TName("menuup"));
    pMenuLeft = g_InputManager->FindAction(TName("menuleft"));
    pMenuRight = g_InputManager->FindAction(TName("menuright"));
    pMenuSelect = g_InputManager->FindAction(TName("menuselect"));
    pHelpToggle = g_InputManager->FindAction(TName("helptoggle"));
    pChatToggle = g_InputManager->FindAction(TName("mpchattoggle"));
    pFind = g_InputManager->FindAction(TName("find"));
    // Cursors and actions are records of the cluster: the next unload
    // forgets them.
    if (g_Cluster)
    {
        // The addresses of the pointers are registered, not their values. A cursor or action
        // pointer added to the lookups above belongs in this list too, or it would keep its old
        // value after an unload.
        for (void* pointer : {static_cast<void*>(&g_UIState.pSelectAction), static_cast<void*>(&pMouseCursor),
                              static_cast<void*>(&pMenuDown), static_cast<void*>(&pMenuUp),
                              static_cast<void*>(&pMenuLeft), static_cast<void*>(&pMenuRight),
                              static_cast<void*>(&pMenuSelect), static_cast<void*>(&pHelpToggle),
                              static_cast<void*>(&pChatToggle), static_cast<void*>(&pFind)})
            g_Cluster->AddPointer(pointer);
    }
}

void TUIManager::OnDeviceReset()
{
    // Raised around the whole loop so that code reached from the layout calls can tell a device
    // reset from an ordinary layout.
    g_UIState.deviceReset = 1;
    const int width = g_DeviceManager ? g_DeviceManager->GetWidth() : 0;
    const int height = g_DeviceManager ? g_DeviceManager->GetHeight() : 0;
    for (int i = 0; i < roots.Count(); ++i)
    {
        // The resolution comes before the layout of the same root, so that the layout works with
        // the new device size.
        roots[i]->__UpdateVirtualResolution(width, height);
        roots[i]->UpdateLayout();
    }
    g_UIState.deviceReset = 0;
}

bool TUIManager::HasInputFocus()
{
    return g_UIState.pTextInputItem != nullptr || IsConsoleShown();
}

int TUIManager::TFocus::OnUpdate()
{
    // The console does not count here, while HasInputFocus reports it as well.
    return g_UIState.pTextInputItem != nullptr ? 1 : 0;
}

bool TUIManager::IsConsoleShown()
{
    // Being static to the function, the variable is constructed at the first call and shared by
    // later ones. Zero and negative values both mean hidden.
    static TDeferredVariable s_ConsoleShow("console_show");
    return s_ConsoleShow.GetValue().ToInt() > 0;
}

TUIItem* TUIManager::CreateItem(const char* className, const char* itemName, float width, float height)
{
    TPlugin* plugin = g_PluginRegistry ? g_PluginRegistry->Find(TName("TUIItem"), TName(className ? className : ""))
                                       : nullptr;
    if (!plugin)
        return nullptr;
    // The plugin found under the base name TUIItem is taken as an item without a further check, so
    // only classes derived from TUIItem may be registered under that name. The result must be a
    // new object: roots deletes its entries, and the same item added twice would be deleted twice.
    TUIItem* item = static_cast<TUIItem*>(plugin);
    item->name = TName(itemName ? itemName : "");
    item->SetSize(TVector(width, height, 0.0f, 1.0f));
    item->UpdateLayout();
    roots.Add(item);
    return item;
}

void TUIManager::Clear()
{
    for (int i = 0; i < roots.Count(); ++i)
        TrackedDelete(roots[i]);
    roots.Clear();
    // The modal list, capture, focus and text input pointers may refer to items just deleted, so
    // they are dropped together with the roots.
    modalItems.Clear();
    pCapture = nullptr;
    pFocus = nullptr;
    g_UIState.pTextInputItem = nullptr;
}

TUIIcon* TUIManager::__FindIcon(const char* iconName)
{
    // The icon stays owned by the table; a missing name is logged at each call, since the miss is
    // not remembered.
    TUIIcon* icon = FindRecord(icons, iconName);
    if (!icon)
        LOG_ERROR("TUIManager::__FindIcon(): error: ", "%s: undefined icon", iconName ? iconName : "");
    return icon;
}

TUIStyle* TUIManager::__FindStyle(const char* styleName)
{
    TUIStyle* style = FindRecord(styles, styleName);
    if (!style)
        LOG_ERROR("TUIManager::__FindStyle(): error: ", "%s: undefined style", styleName ? styleName : "");
    return style;
}

void TUIManager::__ModalShown(TUIItem* item)
{
    // Removing the item first keeps the list free of duplicates and moves a repeated item to the
    // end: with A, B shown, showing A again gives B, A and A takes the capture.
    __ModalHidden(item);
    modalItems.Add(item);
    pCapture = item;
}

void TUIManager::__ModalHidden(TUIItem* item)
{
    for (int i = 0; i < modalItems.Count(); ++i)
    {
        if (modalItems[i] == item)
        {
            // Shifting keeps the showing order, which decides the next capture. Hiding B in A, B,
            // C leaves A, C with C still capturing; hiding C then returns the capture to A.
            for (int j = i; j + 1 < modalItems.Count(); ++j)
                modalItems[j] = modalItems[j + 1];
            modalItems.SetCount(modalItems.Count() - 1);
            break;
        }
    }
    // Recomputed even when the item was not in the list, which leaves the capture at the last
    // entry, or null for an empty list.
    pCapture = modalItems.Count() > 0 ? modalItems[modalItems.Count() - 1] : nullptr;
}
