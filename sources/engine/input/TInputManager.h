#pragma once
// TInputManager: the manager "Input", where the drivers' raw input meets the
// engine. It keeps
// - the drivers (plug-ins that enter themselves at construction) and the
//   named inputs they register;
// - the named actions of the loaded cluster (each bound to at most two
//   inputs), found by name through the action index, the cluster memory
//   block of key 22; binds survive loads: before a repository loads the
//   manager notes every action's inputs and gives them back to the actions of
//   the same name that the new cluster brings;
// - eight focus levels whose objects receive input each frame (TInputFocus);
// - the input listeners and the capture (TInputMethods);
// - a ring of buffered events for text entry, filled while at least one
//   user has buffered input switched on;
// - the virtual cursors, which actions move or the mouse drives.
//
// Rules: everything runs on the main thread. Finding and creating actions and
// inputs and moving focus objects are fatal ("manager system 'initialize' is
// locked") while the manager system is locked. Fixed capacities: 8 drivers
// and 512 inputs (fatal beyond, they are registered at start-up), 16
// listeners and 32 objects per focus level (refused with an error line), 128
// actions in the index.

#include "core/cluster/TClusterMethods.h"
#include "core/math/TVector.h"
#include "core/system/TName.h"
#include "core/system/templates/DArray.h"
#include "core/system/templates/SArray.h"
#include "core/system/templates/SSet.h"
#include "core/system/templates/SString.h"
#include "core/system/templates/TMapKey.h"
#include "engine/input/TInputAction.h"
#include "engine/input/TInputBind.h"
#include "engine/input/TInputCursor.h"
#include "engine/input/TInputFocus.h"
#include "engine/input/TInputObject.h"
#include "engine/input/TInputRing.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/resources/TResourceMethods.h"

#include <cstdint>

class TInput;
class TInputDriver;
class TInputMethods;

class TInputManager : public TManager, public TClusterMethods, public TResourceMethods
{
public:
    static constexpr int MaxActions = 128;
    static constexpr int MaxDrivers = 8;
    static constexpr int MaxInputs = 512;
    static constexpr int MaxListeners = 16;
    static constexpr int MaxFocusObjects = 32;
    static constexpr int SavedNameCapacity = 32;
    // The action index travels in cluster images under this memory key.
    static constexpr int32_t MemoryKey = 22;
    // States cleared by ClearActionBits with count -1.
    static constexpr int AllActionStates = 40;

    // The action index: a reserved word, the count, then (name, index into
    // the action array) pairs sorted by name: 8 + 8 x count bytes in images.
    using TActionIndexEntry = TMapKey<TName, int32_t>;
    using TActionIndex = SSet<TActionIndexEntry, MaxActions, TName, 0>;
    using TInputSet = SSet<TMapKey<TName, TInput*>, MaxInputs, TName, 0>;
    using TFocusLevel = SArray<TInputFocus*, MaxFocusObjects, 0>;

    TInputManager();
    ~TInputManager() override;

    // Manager hooks.
    // The bitwise OR of every driver's InitializeDriver.
    int InitializeManager() override;
    void FinalizeManager() override;
    void BeginManager() override;
    // Drivers, listeners' ticks, the focus walk, then the cursors.
    void UpdateManager(float dt) override;

    // Cluster arrays of types 23 to 26 and the action index block.
    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;
    int GetBlockCount() override { return 1; }
    int GetDataSize() override;
    int GetBlock(int index, const void** data, int32_t* size) override;
    int SetBlock(int index, const void* data, int32_t size) override;

    // Cluster listener: an unload takes the non-persistent focus objects off
    // their levels; a load gives the new actions the inputs noted before.
    void OnClusterUnload() override;
    void OnClusterLoad() override;
    // Before a repository loads: notes every action's record and name.
    void OnRepositoryLoad(const char* name) override;

    // Actions.
    // The action of that name (an unknown name stands for "$unknown"); fatal
    // when the cluster has none.
    TInputAction* CreateAction(TName name);
    TInputAction* FindAction(TName name);
    // Index in the action array, or -1.
    int FindActionIndex(TName name);
    int GetActionCount() const { return actions.Count(); }
    TInputAction* GetAction(int index) { return &actions[index]; }
    const TActionIndex& GetActionIndex() const { return actionIndex; }
    // Publishes every action's binding again.
    void UpdateActionEnvironment();
    // The name an input shows under the current keyboard layout.
    TName GetLayoutInputName(TInput* input) const;
    // The language whose keyboard layout names the inputs; the localization
    // manager sets it when the language changes. Publishes every binding.
    void SetLayoutLanguage(TName language);
    TName GetLayoutLanguage() const { return layoutLanguage; }

    // Packs the states of count actions (null ones are skipped) into the
    // state words, from state number firstIndex on; returns how many changed.
    int PackActionStates(uint16_t* words, int count, TInputAction* const* actions, int firstIndex);
    // Clears the bits in each of count states (AllActionStates for -1).
    static void ClearActionBits(uint16_t* words, int count, int bits);

    // Inputs; an existing name keeps its first input.
    void AddInput(TInput* input);
    // Logs an error and answers null for an unknown name.
    TInput* FindInput(TName name);
    // Position in the input set, or -1.
    int FindInputIndex(TName name);
    int GetInputCount() const { return inputs.Count(); }
    TInput* GetInput(int index) { return inputs[index].value; }

    // Drivers, in construction order.
    void AddDriver(TInputDriver* driver);
    void RemoveDriver(TInputDriver* driver);
    int GetDriverCount() const { return drivers.Count(); }
    TInputDriver* GetDriver(int index) { return drivers[index]; }

    // Focus: level 0 to 7, or TInputFocus::NoLevel to take the object off.
    void RegisterInputFocus(TInputFocus* object, int level);
    int GetFocusCount(int level) const { return levels[level].Count(); }
    TInputFocus* GetFocus(int level, int index) { return levels[level][index]; }

    // Capture and listeners.
    void SetCapture(TInputMethods* listener);
    TInputMethods* GetCapture() const { return capture; }
    // A driver's newly pressed input: the capture's answer, or 0 after
    // ending capture mode when there is none.
    int OnInputPressed(TInput* input);
    // Listening managers append themselves; no duplicates.
    void AddListener(TInputMethods* listener);
    void RemoveListener(TInputMethods* listener);
    int GetListenerCount() const { return listeners.Count(); }
    // Every key, button and wheel event of a driver: command binds, then the
    // listeners, then the ring while buffered input is on.
    void OnInputEvent(const TInputBind& event);

    // Buffered input, counted: both answer the new count.
    int BufferedInputEnable();
    int BufferedInputDisable();
    bool IsBufferedInputOn() const { return bufferedCount > 0; }
    // The oldest buffered event, or an all-zero event.
    TInputBind GetBufferedInput();

    // Cursors.
    TInputCursor* FindCursor(TName key);
    // Makes the cursor current and lets the mouse drive it; null for none.
    void SetCursor(TInputCursor* cursor);
    TInputCursor* GetCursor();
    int GetCursorCount() const { return cursors.Count(); }
    TInputCursor* GetCursorAt(int index) { return &cursors[index]; }
    // The pointer position reported by the mouse driver.
    void SetCursorPosition(int x, int y);
    const TVector& GetMousePosition() const { return mousePosition; }
    // The area cursors move in (the device's size); 0 while unknown, which
    // limits nothing.
    void SetCursorArea(float width, float height);
    void GetCursorArea(float* width, float* height) const;

    int GetInputObjectCount() const { return inputObjects.Count(); }
    TInputObject* GetInputObject(int index) { return &inputObjects[index]; }
    int GetActionGroupCount() const { return actionGroups.Count(); }
    TInputActionGroup* GetActionGroup(int index) { return &actionGroups[index]; }

private:
    void _WalkFocus(float dt);
    void _SettleInputObjects();
    bool _IsOnLevel(const TInputFocus* object, int level) const;
    void _RestoreBinds();
    int _RefuseIndex(const char* format, ...) __attribute__((format(printf, 2, 3)));

    SArray<SString<SavedNameCapacity>, MaxActions, 1> savedNames;
    SArray<TInputAction, MaxActions, 0> savedActions;
    DArray<TInputActionGroup, 0> actionGroups;
    DArray<TInputAction, 0> actions;
    TActionIndex actionIndex;
    SArray<TInputDriver*, MaxDrivers, 0> drivers;
    TInputSet inputs;
    TInputMethods* capture = nullptr;
    SArray<TInputMethods*, MaxListeners, 0> listeners;
    int32_t bufferedCount = 0;
    TInputRing ring;
    TFocusLevel levels[TInputFocus::LevelCount];
    int32_t currentCursor = -1;
    TVector mousePosition{0.0f, 0.0f, 0.0f, 1.0f};
    DArray<TInputCursor, 0> cursors;
    DArray<TInputObject, 1> inputObjects;

    TName layoutLanguage;
    float areaWidth = 0.0f;
    float areaHeight = 0.0f;
};

// The input manager; null until it is constructed.
extern TInputManager* g_InputManager;
