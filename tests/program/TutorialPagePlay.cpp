/*
 * Turns the text of each tutorial page into key presses and plays them against the running level.
 * A pass enters through Play, which brings the level up first, then calls Observe, looks for the
 * closing dialog and otherwise hands over to _PlayPage. At most one key is down at a time; down,
 * downHeld and before describe it, and _LetGo releases it before another goes down.
 */
#include "TutorialPagePlay.h"

#include "FixedStepClock.h"
#include "core/system/TSystemLog.h"
#include "engine/system/localization/TLocalizationManager.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIItem.h"
#include "game/logic/TGameLogicManager.h"

#include <cctype>

namespace {

// Passes a page is read before its first key (the run's passes are a tenth
// of a second of game each).
constexpr int PageReadingPasses = 5;
// How long a step of the page play may wait, in passes: pushing a tree
// into the sawmill takes the longest.
constexpr int PagePlayStepPasses = 600;

std::string PageNarrow(const std::u16string& text)
{
    std::string out;
    for (char16_t unit : text)
        out += unit < 0x80 ? static_cast<char>(unit) : '?';
    return out;
}

std::u16string PageItemText(const TUIItem* item)
{
    if (!item)
        return {};
    std::u16string text;
    // Stops at the array's end or at the first zero unit, whichever comes first, so the text needs
    // no terminator.
    for (int i = 0; i < item->wideText.Count() && item->wideText[i]; ++i)
        text += item->wideText[i];
    return text;
}

// The key's SDL code: the letters are the keyboard's.
SDL_Scancode PageScancode(char letter)
{
    // SDL numbers the letters' scancodes in alphabetical order, so 'C' is SDL_SCANCODE_A + 2. The
    // letter must be A to Z, which PageKeys ensures.
    return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (letter - 'A'));
}

} // namespace

// Splits the text into runs of letters and takes a run of one capital as a key: "Press B, then
// hold S." gives B with hold false and S with hold true.
std::vector<TPageKey> PageKeys(const std::u16string& text)
{
    std::vector<TPageKey> keys;
    std::u16string word, previous;
    const auto isLetter = [](char16_t unit) { return unit > 0x7F || std::isalpha(static_cast<int>(unit)); };
    // Runs one past the end, so that a word ending the text is still examined.
    for (size_t i = 0; i <= text.size(); ++i)
    {
        if (i < text.size() && isLetter(text[i]))
        {
            word += text[i];
            continue;
        }
        if (word.empty())
            continue;
        if (word.size() == 1 && word[0] >= u'A' && word[0] <= u'Z')
            keys.push_back({static_cast<char>(word[0]), previous == u"hold"});
        previous = word;
        for (char16_t& unit : previous)
            unit = unit < 0x80 ? static_cast<char16_t>(std::tolower(static_cast<int>(unit))) : unit;
        word.clear();
    }
    return keys;
}

TTutorialPageScript::TTutorialPageScript(const char* name, const TLevelEntry& entry)
    : TProgramRunScript(name, PagePlayStepPasses), entry(entry)
{
    UseFixedStep(0.1f);
    UseWindowSize(640, 400);
}

void TTutorialPageScript::Play(TGameMenuManager* menu, TGameLogicManager* logic)
{
    if (!FixedStepClock::IsRunning())
        FixedStepClock::Start();
    if (StartLevel(menu, logic, entry))
        return;
    if (step == StepRunning)
    {
        if (LevelRunning(menu, logic))
        {
            levelRunning = true;
            Next();
        }
        return;
    }
    Observe(*menu, *logic);
    TUIItem* top = menu->GetDialogDepth() > 0 ? menu->GetTopDialog() : nullptr;
    // With the "TreeChopped" notice on top the play goes on, even in a finished level, until
    // another dialog is there.
    if (logic->parameters.state == TLevelState::Finished && top && !(top->name == TName("TreeChopped")))
    {
        _LetGo();
        levelStateAtEnd = logic->parameters.state;
        dialogAtEnd = top->name.asChar();
        if (const TUIItem* title = top->FindItem(TName("Title Label")); title && g_LocalizationManager)
            if (const char16_t* text = g_LocalizationManager->GetText(TName(title->text.c_str()), 0))
                dialogTitleAtEnd = PageNarrow(text);
        Close();
        return;
    }
    _PlayPage(*menu, *logic);
}

void TTutorialPageScript::_PlayPage(TGameMenuManager& menu, TGameLogicManager& logic)
{
    TUIItem* window = menu.tutorial.pTutorialInfo;
    const int shown = window && window->IsVisible() ? menu.tutorial.page : 0;
    // page starts at -1, so the first pass takes this branch even when no window shows.
    if (shown != page)
    {
        // A new page: let go of the last one's key and read it.
        _LetGo();
        page = shown;
        pageFrame = frame;
        next = 0;
        keys.clear();
        if (page == 0)
            return;
        const std::u16string text = PageItemText(window->FindItem(TName("Tutorial Description")));
        keys = PageKeys(text);
        TPlayedPage played{page, PageNarrow(text), {}};
        for (const TPageKey& key : keys)
            played.keys += key.letter;
        this->played.push_back(played);
        LOG_PRINT("TutorialPages: ", "page %d: %s", page, played.text.c_str());
        return;
    }
    if (page == 0 || frame < pageFrame + PageReadingPasses)
        return;
    if (down)
    {
        // A held key stays down until the page changes; any other until the
        // machine has done something.
        if (!downHeld && Progress(logic) != before)
        {
            // The release uses up this pass, so the next key goes down a pass later at the
            // earliest.
            _LetGo();
            ++next;
        }
        return;
    }
    if (next >= keys.size() || menu.GetDialogDepth() > 0)
        return;
    down = keys[next].letter;
    downHeld = keys[next].hold;
    // Read before the press, so that whatever the key changes differs from it in a later pass.
    before = Progress(logic);
    Hold(PageScancode(down), true);
    Next();
}

void TTutorialPageScript::_LetGo()
{
    if (down)
        Hold(PageScancode(down), false);
    down = 0;
}
