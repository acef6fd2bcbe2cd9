#pragma once
// TConsoleManager: the manager "Console", the in-game console. A panel in the
// lower left corner fades in and out on the toggle input "Tilde", shows the
// newest output lines of the command manager (it is the command manager's
// output listener) and offers one input line with a command history,
// completion from the command manager, clipboard copy and paste and
// scrolling. While shown it holds focus level 2 of the input manager and
// reads typed characters from the buffered-input ring.
//
// Limits: output lines hold 127 characters (longer output is split into
// several lines); the input line holds 63 (anything that would make it
// longer is refused and the line kept); 255 output and 31 history lines.
// An output line wider than the panel is drawn on as many rows as it needs.
//
// Drawing goes through the canvas and font interfaces; without a canvas the
// console draws nothing (one log line says so). Main thread only.

#include "core/math/TColor.h"
#include "core/system/TName.h"
#include "engine/input/TInputBind.h"
#include "engine/input/TInputFocus.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/commands/TCommandMethods.h"
#include "engine/system/console/TConsoleRing.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/resources/TResourceMethods.h"
#include "core/cluster/TClusterMethods.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TInput;

class TConsoleManager : public TManager,
                        public TInputFocus,
                        public TClusterMethods,
                        public TCommandMethods,
                        public TResourceMethods
{
public:
    static constexpr int OutputPlaces = 256;
    static constexpr int OutputLength = 127;
    static constexpr int HistoryPlaces = 32;
    static constexpr int InputLength = 63;
    static constexpr int VisibleCompletions = 5;
    static constexpr int ColorCount = 9;
    static constexpr int FocusLevel = 2;
    // Seconds of the fade.
    static constexpr float SlideTime = 0.2f;

    // Becomes the command manager's output listener.
    TConsoleManager();
    ~TConsoleManager() override;

    // Manager hooks.
    int InitializeManager() override { return 0; }
    // Focus level 2, the toggle input (fatal without "Tilde"), the cluster
    // and resource listeners, the banner.
    void BeginManager() override;
    // The toggle and the fade.
    void UpdateManager(float dt) override;
    // The panel, the lines, the input line, the caret and the completions.
    void RenderManager() override;

    // Focus: active while shown.
    int OnUpdate() override { return shown; }
    int OnActivate() override;
    void OnDeactivate() override;
    // Edits the input line with the buffered events.
    void OnInput(float dt) override;

    // A load forgets the textures; without viewports it opens the console.
    void OnClusterLoad() override;

    // Output listener.
    void OnOutput(const char* text, int kind) override;
    void OnSetInput(const char* text) override;
    void OnAppendInput(const char* text) override;

    // Shows or hides the console as the toggle does; writes console_show.
    void Show(int flag);
    // The next event the console processes is echoed and copied.
    void RequestEcho() { echo = 1; }

    int IsShown() const { return shown; }
    float GetSlide() const { return slide; }
    int GetScroll() const { return scroll; }
    int GetLineCount() const { return output.Count(); }
    // The output line of that age (0 the newest).
    const char* GetLine(int age) const { return output.Get(age); }
    int GetHistoryCount() const { return history.Count(); }
    const char* GetHistory(int age) const { return history.Get(age); }
    int GetBrowseIndex() const { return browse; }
    const char* GetInputLine() const { return input.c_str(); }
    const TCompletionList& GetCompletions() const { return completions; }
    const TCompletionList& GetDescriptions() const { return descriptions; }
    int GetSelection() const { return selection; }
    int GetWindowStart() const { return windowStart; }
    // The palette with the fade factor as alpha.
    static void MakePalette(float alpha, TColor* colors);
    // What measures the first characters of a markup text (all of them for
    // -1) in pixels; below 0 when it cannot.
    using TMeasure = std::function<int(const char* text, int length)>;
    // The rows an output line takes in the width: the line itself when it
    // fits; else each row as many characters as fit, ending after its last
    // blank when it has one, and the next row goes on with the colour mark
    // in force where the row ended. Marks are never cut; a row holds one
    // character at least.
    static std::vector<std::string> WrapLine(const char* text, int width, const TMeasure& measure);

    // Called by console_show's change handler.
    void __SetShownFlag(int flag) { shown = flag; }

private:
    // Handles one event; false when processing stops for this frame.
    bool _ProcessEvent(const TInputBind& event);
    void _SetLine(const char* text);
    void _Complete();
    void _ClampWindow();
    void _WriteShowVariable();
    void* _Texture(void*& cached, TName userId);
    void _DrawImage(void*& cached, TName userId, float left, float top, float right, float bottom,
                    const TColor& color);
    void _AddOutputLine(const char* text, int length);

    int32_t shown = 0;
    TInput* toggle = nullptr;
    int32_t scroll = 0;
    TConsoleRing<OutputPlaces, OutputLength + 1> output;
    TConsoleRing<HistoryPlaces, InputLength + 1> history;
    int32_t browse = -1;
    SString<InputLength + 1> input;
    int32_t windowStart = 0;
    int32_t selection = 0;
    TCompletionList completions;
    TCompletionList descriptions;
    float slide = 0.0f;

    int32_t echo = 0;
    void* consoleTexture = nullptr;
    void* cursorTexture = nullptr;
    bool canvasMissingLogged = false;
};

// The program's console; null until it is constructed.
extern TConsoleManager* g_ConsoleManager;
