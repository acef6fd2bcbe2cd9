// The console's line editing: the buffered events of a frame edit the input
// line, browse the history and the completions, scroll and copy.
#include "engine/system/console/TConsoleManager.h"

#include "core/system/Clipboard.h"
#include "engine/input/TInputManager.h"
#include "engine/system/commands/TCommandManager.h"

#include <cstring>
#include <string>

namespace {

constexpr uint32_t Shift = TInputBind::FlagShift;
constexpr uint32_t Ctrl = TInputBind::FlagCtrl;

// The keys the console reacts to (flags, id): events compare by id and the
// three modifier bits.
constexpr TInputBind BindEsc{0, 1, 0};
constexpr TInputBind BindBackspace{0, 14, 0};
constexpr TInputBind BindTab{0, 15, 0};
constexpr TInputBind BindEnter{0, 28, 0};
constexpr TInputBind BindUp{32, 142, 0};
constexpr TInputBind BindDown{32, 150, 0};
constexpr TInputBind BindToggle{0, 41, 0};
constexpr TInputBind BindCopy{Ctrl, 46, 0};
constexpr TInputBind BindPaste{Ctrl, 47, 0};
// Id 142 is also BindUp's; the modifier bits decide whether the key scrolls the output or moves
// through completions and history.
constexpr TInputBind BindScrollUp{Shift, 142, 0};
constexpr TInputBind BindScrollDown{Shift, 150, 0};
constexpr TInputBind BindScrollEnd{Ctrl, 150, 0};

// Events that never add a character: alt and ctrl combinations, flag 0x10,
// and key events, whose value is a virtual key rather than a character.
constexpr uint32_t NoCharacterFlags = TInputBind::FlagAlt | TInputBind::FlagCtrl | 0x10 | TInputBind::FlagKey;

constexpr const char* Separator = "^r___________________________________________________________";

bool Is(const TInputBind& event, const TInputBind& bind)
{
    return TInputBind::Equals(event, bind);
}

} // namespace

void TConsoleManager::OnInput(float)
{
    if (!g_InputManager)
        return;
    while (g_InputManager->IsBufferedInputOn())
    {
        const TInputBind event = g_InputManager->GetBufferedInput();
        // An all-zero event means that nothing more is waiting and ends the loop.
        if (event.flags == 0 && event.id == 0 && event.value == 0)
            break;
        // A false result ends this call's loop too, so events behind a scroll, a copy or a refused
        // character are not taken out here.
        if (!_ProcessEvent(event))
            break;
    }
}

// Handles one event. True means it went through the editing path, which ends in _ClampWindow;
// false means the input line and the selection were left as they were.
bool TConsoleManager::_ProcessEvent(const TInputBind& event)
{
    // One shot: the next event is printed and copied as text, the flag is cleared, and the same
    // event then goes on to be handled as usual.
    if (echo)
    {
        const char* text = TInputBind::ToText(event);
        g_CommandManager->Print("   '%s' (copied into clipboard)", text);
        __SetClipboardText((std::string(text) + " ").c_str());
        echo = 0;
    }
    if (Is(event, BindToggle))
        return false;

    // Stays true wherever the line may have changed. Moving the selection clears it, because the
    // line, and so the list made from it, is still the same.
    bool complete = true;
    if (Is(event, BindEsc))
    {
        _SetLine("");
        browse = -1;
    }
    else if (Is(event, BindEnter))
    {
        // A copy, so the text handed to ExecuteString does not depend on input, which a running
        // command could change.
        const std::string line = input.c_str();
        history.Add(line.c_str());
        // Printed before the command runs, so the separator and the line come ahead of whatever
        // the command prints.
        g_CommandManager->Print("%s", Separator);
        g_CommandManager->Print("^G%s", line.c_str());
        g_CommandManager->ExecuteString(line.c_str());
        _SetLine("");
        // With -1 the next BindUp increments to 0, the newest history line.
        browse = -1;
        scroll = 0;
    }
    else if (Is(event, BindBackspace))
    {
        std::string line = input.c_str();
        // pop_back on an empty string is undefined, hence the test.
        if (!line.empty())
            line.pop_back();
        _SetLine(line.c_str());
    }
    else if (Is(event, BindTab))
    {
        // The selection is a valid index here because _ClampWindow ran after the list was last
        // filled by an event. The completed line then gets a fresh list below.
        if (completions.Count() > 0)
            _SetLine(completions[selection].c_str());
    }
    else if (Is(event, BindUp))
    {
        // A list of completions takes the key first; history is browsed only while there is none.
        if (completions.Count() > 0)
        {
            if (selection > 0)
                --selection;
            complete = false;
        }
        else if (history.Count() > 0)
        {
            // Ages run from newest to oldest and wrap: with three lines, browse goes -1, 0, 1, 2,
            // 0.
            if (++browse >= history.Count())
                browse = 0;
            _SetLine(history.Get(browse));
        }
    }
    else if (Is(event, BindDown))
    {
        if (completions.Count() > 0)
        {
            if (selection < completions.Count() - 1)
                ++selection;
            complete = false;
        }
        else if (history.Count() > 0)
        {
            // Wraps the other way: from 0, or from -1 when not browsing, three lines give 2, the
            // oldest.
            if (--browse < 0)
                browse = history.Count() - 1;
            _SetLine(history.Get(browse));
        }
    }
    else if (Is(event, BindScrollUp))
    {
        // Keeps the view from leaving the output: with 25 lines scroll stops at 16, since 15 >= 16
        // fails; with fewer than 10 it stays 0.
        if (output.Count() - 10 >= scroll)
            ++scroll;
        return false;
    }
    else if (Is(event, BindScrollDown))
    {
        if (scroll > 0)
            --scroll;
        return false;
    }
    else if (Is(event, BindScrollEnd))
    {
        scroll = 0;
        return false;
    }
    else if (Is(event, BindCopy))
    {
        __SetClipboardText(input.c_str());
        return false;
    }
    else if (Is(event, BindPaste))
    {
        const char* pasted = __GetClipboardText();
        // A paste that would not fit is dropped whole, not cut.
        if (pasted && strlen(input.c_str()) + strlen(pasted) <= static_cast<size_t>(InputLength))
            _SetLine((std::string(input.c_str()) + pasted).c_str());
    }
    else
    {
        if ((event.flags & NoCharacterFlags) || input.Length() >= InputLength || event.value == '%')
            return false;
        // An event without a character leaves the line alone but still refreshes the completions
        // below.
        if (event.value != 0)
        {
            const char character[2] = {static_cast<char>(event.value), 0};
            _SetLine((std::string(input.c_str()) + character).c_str());
        }
    }
    if (complete)
        _Complete();
    _ClampWindow();
    return true;
}

void TConsoleManager::_SetLine(const char* text)
{
    // A line the input cannot hold is refused; the line stays as it is.
    if (strlen(text) <= static_cast<size_t>(InputLength))
        input = text;
}

// Refills both arrays from the current line without touching the selection, so _ClampWindow has to
// follow.
void TConsoleManager::_Complete()
{
    if (g_CommandManager)
        g_CommandManager->GetCompletion(input.c_str(), completions, descriptions);
}

// Brings selection and windowStart back into the list after it shrank or the selection moved. The
// selection is settled first, because the window is then placed around it.
void TConsoleManager::_ClampWindow()
{
    const int count = completions.Count();
    if (count == 0)
    {
        selection = windowStart = 0;
        return;
    }
    if (selection < 0)
        selection = 0;
    if (selection > count - 1)
        selection = count - 1;
    if (windowStart > selection)
        windowStart = selection;
    // Scrolls just far enough to put the selection on the last visible row: with 8 rows, selection
    // 10 and start 0, the start becomes 3.
    if (selection - windowStart >= VisibleCompletions)
        windowStart = selection - (VisibleCompletions - 1);
    if (windowStart > count - VisibleCompletions)
        windowStart = count - VisibleCompletions;
    // Has to come last: a list shorter than the window makes the step above negative.
    if (windowStart < 0)
        windowStart = 0;
}
