#pragma once
// A tutorial played the way its pages tell a newcomer: from the main menu
// into the level, then, page by page as the HUD's tutorial window shows
// them, the keys each page's text names, in the order it names them. A key
// is a capital letter standing as a word of the text; one after the word
// "hold" stays down until the page changes, any other is held until the
// game shows that it did something (the script's Progress changes). The
// player reads a page for a moment, and waits for a message box over the
// level to go, before each key. The play ends once
// the level has ended and its dialog is up.
#include "ProgramRunScript.h"

#include <string>
#include <vector>

// A key a page names.
struct TPageKey
{
    char letter = 0;
    bool hold = false;
};

// The keys of a page's text, in order.
std::vector<TPageKey> PageKeys(const std::u16string& text);

// One page as it was played: its number, its text and its keys.
struct TPlayedPage
{
    int page = 0;
    std::string text;
    std::string keys;
};

class TTutorialPageScript : public TProgramRunScript
{
public:
    // The steps before the pages; the play counts on from StepPages.
    enum TStep
    {
        StepMenu,
        StepNewGame,
        StepLevel,
        StepRunning,
        StepPages,
    };

    TTutorialPageScript(const char* name, const TLevelEntry& entry);

    // What the run saw of the pages and of the level's end.
    std::vector<TPlayedPage> played;
    bool levelRunning = false;
    int levelStateAtEnd = -1;
    std::string dialogAtEnd;
    std::string dialogTitleAtEnd;

protected:
    // What the game shows of the machine's work: a key has done something
    // once this changes.
    virtual std::vector<float> Progress(TGameLogicManager& logic) const = 0;
    // Every pass once the level runs, before the keys: the script notes
    // what it looks at.
    virtual void Observe(TGameMenuManager& menu, TGameLogicManager& logic) = 0;
    // The letter of the key down now; 0 for none.
    char KeyDown() const { return down; }

private:
    void Play(TGameMenuManager* menu, TGameLogicManager* logic) final;
    void _PlayPage(TGameMenuManager& menu, TGameLogicManager& logic);
    void _LetGo();

    TLevelEntry entry;
    int page = -1;
    int pageFrame = 0;
    std::vector<TPageKey> keys;
    size_t next = 0;
    // The key held, and the progress when it went down.
    char down = 0;
    bool downHeld = false;
    std::vector<float> before;
};
