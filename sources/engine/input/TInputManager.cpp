// The input manager's construction, hooks, drivers, inputs, listeners, the
// capture and the buffered events.
#include "engine/input/TInputManager.h"

#include "core/cluster/TCluster.h"
#include "core/system/TSystemLog.h"
#include "engine/input/InputClassDescriptions.h"
#include "engine/input/TInput.h"
#include "engine/input/TInputDriver.h"
#include "engine/input/TInputMethods.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/managers/TManagerManager.h"

// Runs input through the engine once a frame: UpdateManager polls the drivers, ticks the
// listeners, walks the focus levels and then moves the cursors. Drivers call back into
// OnInputEvent, which fans each event out, and OnInputPressed, which serves a capture. Drivers and
// listeners sit in lists of bare pointers without duplicates, and list order is call order.
TInputManager* g_InputManager = nullptr;

namespace {

// The program's input manager, made and registered as ("Input", "Input") in
// the first stage of static initialisation after the command manager, so that
// the driver plug-ins of later stages find it.
struct TInputManagerInstance
{
    TInputManager manager;
    TInputManagerInstance() { g_ManagerManager->RegisterManager("Input", "Input", &g_InputManager, &manager); }
    ~TInputManagerInstance()
    {
        // This body runs before the manager member is destroyed, so code reached from
        // ~TInputManager already finds the pointer null. A pointer that names another manager is
        // left alone.
        if (g_InputManager == &manager)
            g_InputManager = nullptr;
    }
};

// Lower priority numbers are constructed first. The constructor uses g_ManagerManager without a
// null check, so the manager system has to be up at a number below 1060.
TInputManagerInstance s_InputManager __attribute__((init_priority(1060)));

} // namespace

TInputManager::TInputManager()
{
    // Input is read every frame, also while the timer stands still.
    tier = TierEveryFrame;
    flags &= ~FlagSkipIdle;
    if (g_Cluster)
    {
        g_Cluster->AddMemoryManager(this, MemoryKey);
        // These are the four types that GetArray and SetArray handle; a further array type needs a
        // line here and a case in both.
        g_Cluster->AddManager(this, &InputActionGroupDescription());
        g_Cluster->AddManager(this, &InputActionDescription());
        g_Cluster->AddManager(this, &InputCursorDescription());
        g_Cluster->AddManager(this, &InputObjectDescription());
    }
}

TInputManager::~TInputManager()
{
    if (g_Cluster)
        g_Cluster->RemoveMemoryManager(this);
}

int TInputManager::InitializeManager()
{
    int result = 0;
    // A failing driver does not stop the ones after it. The codes are merged bit by bit: 1 from
    // one driver and 2 from another give 3, so a nonzero result only tells that something failed.
    for (int i = 0; i < drivers.Count(); ++i)
        result |= drivers[i]->InitializeDriver();
    return result;
}

void TInputManager::FinalizeManager()
{
    for (int i = 0; i < drivers.Count(); ++i)
        drivers[i]->FinalizeDriver();
}

void TInputManager::BeginManager()
{
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
}

void TInputManager::UpdateManager(float dt)
{
    for (int i = 0; i < drivers.Count(); ++i)
        drivers[i]->UpdateDriver();
    for (int i = 0; i < listeners.Count(); ++i)
        listeners[i]->OnFrame();
    _WalkFocus(dt);
    for (int i = 0; i < cursors.Count(); ++i)
    {
        if (cursors[i].pMoveRight)
            cursors[i].Update();
    }
}

void TInputManager::AddInput(TInput* input)
{
    // The set holds the bare pointer and the class has no call to take an input out, so an input
    // must outlive every look-up.
    inputs.Insert({*input->GetName(), input});
}

TInput* TInputManager::FindInput(TName name)
{
    TManagerManager::CheckUnlocked("TInputManager::FindInput");
    const int index = inputs.Find(name);
    if (index < 0)
    {
        LOG_ERROR("TInputManager::FindInput(): error: ", "unable to find input '%s'", name.asChar());
        return nullptr;
    }
    return inputs[index].value;
}

int TInputManager::FindInputIndex(TName name)
{
    TManagerManager::CheckUnlocked("TInputManager::FindInputIndex");
    return inputs.Find(name);
}

void TInputManager::AddDriver(TInputDriver* driver)
{
    for (int i = 0; i < drivers.Count(); ++i)
    {
        if (drivers[i] == driver)
            return;
    }
    const int count = drivers.Count();
    drivers.SetCount(count + 1);
    drivers[count] = driver;
}

void TInputManager::RemoveDriver(TInputDriver* driver)
{
    for (int i = 0; i < drivers.Count(); ++i)
    {
        if (drivers[i] != driver)
            continue;
        for (int j = i + 1; j < drivers.Count(); ++j)
            drivers[j - 1] = drivers[j];
        drivers.SetCount(drivers.Count() - 1);
        return;
    }
}

void TInputManager::SetCapture(TInputMethods* listener)
{
    capture = listener;
    for (int i = 0; i < drivers.Count(); ++i)
        drivers[i]->SetCaptureMode(listener ? 1 : 0);
}

int TInputManager::OnInputPressed(TInput* input)
{
    if (capture)
        return capture->OnCapture(input);
    // Reached when a driver still hands over presses although nobody holds the capture; this
    // switches capture mode off in all drivers. A capture that does exist stays until its holder
    // calls SetCapture again.
    SetCapture(nullptr);
    return 0;
}

void TInputManager::AddListener(TInputMethods* listener)
{
    for (int i = 0; i < listeners.Count(); ++i)
    {
        if (listeners[i] == listener)
            return;
    }
    const int count = listeners.Count();
    // Tested after the search for duplicates, so adding a known listener to a full list stays
    // silent.
    if (count >= MaxListeners)
    {
        LOG_ERROR("TInputManager::AddListener(): error: ", "%d input listeners already, no room for another",
                  count);
        return;
    }
    listeners.SetCount(count + 1);
    listeners[count] = listener;
}

void TInputManager::RemoveListener(TInputMethods* listener)
{
    for (int i = 0; i < listeners.Count(); ++i)
    {
        if (listeners[i] != listener)
            continue;
        for (int j = i + 1; j < listeners.Count(); ++j)
            listeners[j - 1] = listeners[j];
        listeners.SetCount(listeners.Count() - 1);
        return;
    }
}

void TInputManager::OnInputEvent(const TInputBind& event)
{
    if (g_CommandManager)
        g_CommandManager->MarkPressed(event.flags, event.id);
    for (int i = 0; i < listeners.Count(); ++i)
        listeners[i]->OnInputEvent(event);
    if (bufferedCount > 0)
        ring.Write(event);
}

int TInputManager::BufferedInputEnable()
{
    if (++bufferedCount == 1)
    {
        // Only the first user starts afresh; a second enable keeps what the ring holds. The count
        // is already 1 here, so events a driver reports while dropping its queue would enter the
        // ring, which is why the ring is cleared after this loop.
        for (int i = 0; i < drivers.Count(); ++i)
            drivers[i]->ProcessMessages();
        ring.Clear();
        LOG_PRINT("TInputManager::BufferedInputEnable(): ", "Buffered input enabled");
    }
    return bufferedCount;
}

int TInputManager::BufferedInputDisable()
{
    // An unmatched disable would leave the count below 0, so that the next
    // enable no longer switched buffered input on.
    if (bufferedCount == 0)
    {
        LOG_ERROR("TInputManager::BufferedInputDisable(): error: ", "buffered input is not enabled");
        return 0;
    }
    // Two enables need two disables: the first brings the count from 2 to 1 and leaves the ring
    // alone, the second reaches 0 and discards unread events.
    if (--bufferedCount == 0)
    {
        ring.Clear();
        LOG_PRINT("TInputManager::BufferedInputDisable(): ", "Buffered input disabled");
    }
    return bufferedCount;
}

TInputBind TInputManager::GetBufferedInput()
{
    if (bufferedCount <= 0)
        return TInputBind{0, 0, 0};
    return ring.Read();
}
