// The console's construction, its commands and variable, the banner, the
// fade, the cluster listener and the output listener.
#include "engine/system/console/TConsoleManager.h"

#include "core/cluster/TCluster.h"
#include "core/system/Abort.h"
#include "core/system/TTimer.h"
#include "engine/input/TInput.h"
#include "engine/input/TInputManager.h"
#include "engine/renderinterfaces/TViewportManager.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/variables/TDeferredVariable.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/variables/TVariable.h"

#include <cstring>
#include <string>

TConsoleManager* g_ConsoleManager = nullptr;

namespace {

// A change of the variable goes straight into the console's shown flag. The slide is not touched,
// so UpdateManager fades on from wherever it stands.
class Tconsole_showVariable : public TVariable
{
public:
    Tconsole_showVariable() : TVariable("console_show", "Show console.", FlagNeverSaved, TVariableValue::Int(0)) {}
    void OnValueChanged() override
    {
        // The variable can change while no console exists.
        if (g_ConsoleManager)
            g_ConsoleManager->__SetShownFlag(value.ToInt());
    }
};

class TCommandconsole_echo : public TCommand
{
public:
    TCommandconsole_echo()
        : TCommand("console_echo", "console input echo", "Displays the next pressed key in console.", 0)
    {
    }
    void Execute(TCommandInstruction&, int resolve) override
    {
        // Execute is also called for the resolve pass, with resolve nonzero; without this test,
        // merely resolving a script would arm the echo.
        if (!resolve && g_ConsoleManager)
            g_ConsoleManager->RequestEcho();
    }
};

class TCommandversion : public TCommand
{
public:
    TCommandversion()
        : TCommand("version", "display quellary version", "Display the quellary engine version and build information.", 0)
    {
    }
    void Execute(TCommandInstruction&, int resolve) override
    {
        if (!resolve)
            g_CommandManager->Print("version %s", TCommandManager::VersionText);
    }
};

TCommandconsole_echo s_console_echo;

// The program's console, made after the command and input managers.
struct TConsoleManagerInstance
{
    TConsoleManager manager;
    TConsoleManagerInstance()
    {
        g_ManagerManager->RegisterManager("Console", "Console", &g_ConsoleManager, &manager);
    }
    ~TConsoleManagerInstance()
    {
        // Cleared only while it still points to this instance. This body runs before the member is
        // destroyed, so the console's own destructor already sees the pointer null.
        if (g_ConsoleManager == &manager)
            g_ConsoleManager = nullptr;
    }
};

// Objects with an init priority are constructed before those without one, so the console exists
// before the commands and the variable of this file, even s_console_echo, which is declared above
// it. Destruction runs in reverse: they go first, the console after them.
TConsoleManagerInstance s_ConsoleManager __attribute__((init_priority(1070)));
TDeferredVariable s_ConsoleShowReference("console_show");
Tconsole_showVariable s_console_show;
TCommandversion s_version;

const char* const Banner[] = {
    "quick start:",
    "   console is toggled by pressing ^H~^. key",
    "   type ^Gcommand.list^. for the list of all commands",
    "   type ^Gvariable.list^. for the list of all variables",
    "   type ^Ghelp command^. for the command help",
    "   type ^Gresource.open file^. and choose file to load",
    "   type ^Gset device.size 800 600^. to set window size",
    "   type ^Gaction.bind action input^. to bind action input",
};

} // namespace

TConsoleManager::TConsoleManager()
{
    tier = TierEveryFrame;
    flags &= ~FlagSkipIdle;
    TName("Texture_console");
    TName("Texture_cursor");
    // Listening starts at construction, so OnOutput must work before BeginManager has run.
    if (g_CommandManager)
        g_CommandManager->SetListener(this);
}

TConsoleManager::~TConsoleManager()
{
    // Another listener may have taken over since; it must stay in place.
    if (g_CommandManager && g_CommandManager->GetListener() == this)
        g_CommandManager->SetListener(nullptr);
    if (g_Cluster)
    {
        // The cluster is given the address of the field, not the texture, so the entry has to go
        // before this object's memory does.
        if (consoleTexture)
            g_Cluster->RemovePointer(&consoleTexture);
        if (cursorTexture)
            g_Cluster->RemovePointer(&cursorTexture);
    }
}

void TConsoleManager::BeginManager()
{
    slide = 0.0f;
    shown = 0;
    windowStart = selection = scroll = 0;
    if (g_InputManager)
    {
        g_InputManager->RegisterInputFocus(this, FocusLevel);
        toggle = g_InputManager->FindInput(TName("Tilde"));
    }
    // Also reached without an input manager, since toggle is then still null.
    if (!toggle)
        ABORT("TConsoleManager::BeginManager", "'%s': undeclared input", "Tilde");
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
    if (g_CommandManager)
    {
        g_CommandManager->Print("^Hversion %s", TCommandManager::VersionText);
        // Passed as an argument rather than as the format, so a percent sign in a banner line
        // would print as it is.
        for (const char* line : Banner)
            g_CommandManager->Print("%s", line);
    }
}

void TConsoleManager::UpdateManager(float dt)
{
    // The panel slides in real time, also while a menu slows or stops game
    // time; a paused timer (the window in the background) still stops it.
    if (g_Timer && !g_Timer->IsPaused() && g_Timer->GetScale() != 1.0f)
        dt = g_Timer->GetSmoothedTime();
    if (toggle && toggle->WasPressed())
    {
        shown = !shown;
        _WriteShowVariable();
        // A toggle starts its fade from the full end, even in the middle of another one: closing
        // at slide 0.1 jumps to 0.2 and runs down from there.
        slide = shown ? 0.0f : SlideTime;
    }
    if (shown)
    {
        // Clamped to the end: slide 0.19 with dt 0.05 would give 0.24 and becomes 0.2.
        if (slide < SlideTime)
            slide = slide + dt > SlideTime ? SlideTime : slide + dt;
    }
    else if (slide > 0.0f)
    {
        slide = slide - dt < 0.0f ? 0.0f : slide - dt;
    }
}

// Unlike the toggle in UpdateManager, this leaves the slide alone, so the fade goes on from its
// present position. Any nonzero flag is stored as 1.
void TConsoleManager::Show(int flag)
{
    shown = flag ? 1 : 0;
    _WriteShowVariable();
}

void TConsoleManager::_WriteShowVariable()
{
    // The value is written without running the change handler.
    s_ConsoleShowReference._Initialize();
    // The lookup can end without a variable; the shown flag already holds the new state, and only
    // its copy in console_show is skipped.
    if (s_ConsoleShowReference.variable)
        s_ConsoleShowReference.variable->value = TVariableValue::Int(shown);
}

int TConsoleManager::OnActivate()
{
    // Paired with the disable in OnDeactivate, so typed characters are buffered only while the
    // console has the focus.
    if (g_InputManager)
        g_InputManager->BufferedInputEnable();
    // Only the first activation allocates; later ones find the capacity in place.
    if (completions.Capacity() == 0)
    {
        completions._Resize(32);
        descriptions._Resize(32);
    }
    return 0;
}

void TConsoleManager::OnDeactivate()
{
    if (g_InputManager)
        g_InputManager->BufferedInputDisable();
    // Losing the focus also hides the console. Otherwise OnUpdate would go on reporting it as
    // active. The slide is kept, so UpdateManager still fades the panel out.
    shown = 0;
    _WriteShowVariable();
}

void TConsoleManager::OnClusterLoad()
{
    if (g_Cluster)
    {
        // The entries are removed while the fields still hold their pointers, because a null field
        // is taken as not registered.
        if (consoleTexture)
            g_Cluster->RemovePointer(&consoleTexture);
        if (cursorTexture)
            g_Cluster->RemovePointer(&cursorTexture);
    }
    consoleTexture = cursorTexture = nullptr;
    // A missing viewport manager counts as no viewports, so the console opens then too.
    const int viewports = g_ViewportManager ? g_ViewportManager->GetViewportCount() : 0;
    if (viewports == 0 && !shown)
    {
        Show(1);
        // Starting below zero delays the fade: the slide has to run from -0.2 to 0.2, which takes
        // 0.4 seconds instead of 0.2.
        slide = -SlideTime;
    }
}

// The length must lie between 0 and OutputLength, as the buffer has room for just that and the
// final zero. The text need not end at length, which lets OnOutput pass pieces of a longer one.
void TConsoleManager::_AddOutputLine(const char* text, int length)
{
    char line[OutputLength + 1];
    memcpy(line, text, length);
    line[length] = 0;
    output.Add(line);
}

void TConsoleManager::OnOutput(const char* text, int)
{
    if (!text)
        return;
    // Output may be longer than a line holds: it continues on the next ones.
    int length = static_cast<int>(strlen(text));
    // The body runs at least once, so an empty text still adds an empty line. A text of 300
    // characters becomes lines of 127, 127 and 46.
    do
    {
        const int part = length > OutputLength ? OutputLength : length;
        _AddOutputLine(text, part);
        text += part;
        length -= part;
    } while (length > 0);
    // New output brings the view back to the newest line.
    scroll = 0;
}

void TConsoleManager::OnSetInput(const char* text)
{
    // A text of 63 characters still fits; one of 64 is refused whole and the old line stays.
    if (!text || strlen(text) > static_cast<size_t>(InputLength))
        return;
    input = text;
    _Complete();
    _ClampWindow();
}

void TConsoleManager::OnAppendInput(const char* text)
{
    if (!text)
        return;
    // Joined first, so the limit applies to the complete line: 60 characters plus 5 make 65, and
    // nothing is appended rather than a cut piece.
    OnSetInput((std::string(input.c_str()) + text).c_str());
}
