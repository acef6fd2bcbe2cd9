// Every shipped level's start text against its goals, in the program's own
// run (LevelRun.h): in every language the text names each goal the level
// counts with its number (trees, logs, loads of wood chips, and the minutes
// of a timed level) and names none of the goals it leaves at 0; every goal
// is a count that the level's game type and machines raise; and every
// sound the sound player asks for by name is there in the level.
#include "LevelRun.h"

#include "game/logic/TGameType.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The goals a start text speaks of.
enum TGoal
{
    GoalTrees,
    GoalLogs,
    GoalChips,
    GoalMinutes,
    GoalCount
};

// The beginnings of the words that name each goal, per language file:
// every form a count takes.
struct TGoalWords
{
    const char* language;
    std::vector<std::string> words[GoalCount];
};

const TGoalWords GoalWords[] = {
    {"English", {{"tree"}, {"log"}, {"chip"}, {"minute"}}},
    {"Deutsch", {{"baum", "bäum"}, {"stamm", "stämm"}, {"hackschnitzel"}, {"minute"}}},
    {"Slovensko", {{"drev"}, {"hlod"}, {"sekanc"}, {"minut"}}},
};

// A number stands at most this many words before the word it counts
// ("2 loads of wood chips").
constexpr int GoalNumberReach = 4;

// "level6" gives "Level6", "level8_bonus" "LevelBonus8", "level_tutorial1"
// "LevelTutorial1": the level's text id.
std::string TextId(const std::string& stem)
{
    std::string number;
    for (char c : stem)
        if (std::isdigit(static_cast<unsigned char>(c)))
            number += c;
    if (stem.find("tutorial") != std::string::npos)
        return "LevelTutorial" + number;
    if (stem.find("bonus") != std::string::npos)
        return "LevelBonus" + number;
    return "Level" + number;
}

std::map<std::string, std::string> LanguageTexts(const std::string& language)
{
    std::ifstream file(fs::path(QUELLARY_CONTENT_ROOT) / "lang" / (language + ".txt"));
    std::map<std::string, std::string> texts;
    for (std::string line; std::getline(file, line);)
        if (const size_t equals = line.find(" = "); equals != std::string::npos)
            texts[line.substr(0, equals)] = line.substr(equals + 3);
    return texts;
}

// The text's words, lower-case ASCII letters, without punctuation.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
    {
        std::string plain;
        for (char c : word)
            if (c != '.' && c != ',' && c != ':' && c != ';')
                plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        words.push_back(plain);
    }
    return words;
}

bool IsNumber(const std::string& word)
{
    return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
}

// What the text says of one goal: -1 when no word names it; else the number
// before its words (0 when a word stands without one, -2 when two of them
// disagree).
int SaidCount(const std::vector<std::string>& words, const std::vector<std::string>& goalWords)
{
    int said = -1;
    for (size_t i = 0; i < words.size(); ++i)
    {
        bool names = false;
        for (const std::string& start : goalWords)
            names = names || words[i].rfind(start, 0) == 0;
        if (!names)
            continue;
        int count = 0;
        for (size_t back = 1; back <= GoalNumberReach && back <= i && count == 0; ++back)
            if (IsNumber(words[i - back]))
                count = std::stoi(words[i - back]);
        said = said == -1 || said == count ? count : -2;
    }
    return said;
}

TEST(LevelLoadTest, EveryShippedLevelsStartTextNamesItsGoalsAndNoneItLeavesAtZero)
{
    const TLevelRun& run = RunLevels();
    int sources = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(QUELLARY_CONTENT_ROOT) / "levels"))
        sources += entry.path().extension() == ".level" ? 1 : 0;
    ASSERT_EQ(static_cast<int>(run.goals.size()), sources);
    for (const TGoalWords& language : GoalWords)
    {
        const std::map<std::string, std::string> texts = LanguageTexts(language.language);
        for (const auto& [stem, note] : run.goals)
        {
            const TGameParameters& goals = note.parameters;
            const int minutes = TGameType::Of(goals.gametype).IsTimed() ? static_cast<int>(goals.timelimit / 60.0f) : 0;
            const int counts[GoalCount] = {goals.targettrees, goals.targetlogs, goals.targetchips, minutes};
            const std::string id = TextId(stem);
            ASSERT_EQ(texts.count(id), 1u) << language.language << " has no " << id;
            const std::vector<std::string> words = Words(texts.at(id));
            for (int goal = 0; goal < GoalCount; ++goal)
                EXPECT_EQ(SaidCount(words, language.words[goal]), counts[goal] > 0 ? counts[goal] : -1)
                    << language.language << " " << id << " goal " << goal << ": " << texts.at(id);
        }
    }
}

// Whether the player may take the machine in this level: the level has it
// and its game type allows it.
bool Takes(const TLevelGoalsNote& note, int machine)
{
    return note.machines[machine] && TGameType::Of(note.parameters.gametype).AllowsMachine(machine);
}

// What raises each count in the level under its game type. Trees: the game
// type's own count (felled by the cutter or the chainsaw, put down by the
// feller, delivered at the sawmill) with a machine of the level that does
// it. Logs: the log truck, which takes the logs loaded on its trailer.
// Chips: the chip truck.
bool CountsTrees(const TLevelGoalsNote& note)
{
    switch (TGameType::Of(note.parameters.gametype).treeCount)
    {
    case TGameType::TTreeCount::Felled:
        return Takes(note, MachineCutter) || Takes(note, MachinePlayer);
    case TGameType::TTreeCount::PutDown:
        return Takes(note, MachineFeller);
    case TGameType::TTreeCount::Delivered:
        return Takes(note, MachinePuller);
    case TGameType::TTreeCount::None:
        break;
    }
    return false;
}

TEST(LevelLoadTest, EveryShippedLevelsGoalsAreCountsItsGameTypeAndMachinesCanRaise)
{
    const TLevelRun& run = RunLevels();
    ASSERT_FALSE(run.goals.empty());
    for (const auto& [stem, note] : run.goals)
    {
        const TGameParameters& goals = note.parameters;
        if (goals.targettrees > 0)
        {
            EXPECT_TRUE(CountsTrees(note)) << stem << ": nothing counts its " << goals.targettrees << " trees";
            EXPECT_GE(note.cuttableTrees, goals.targettrees) << stem;
        }
        if (goals.targetlogs > 0)
            EXPECT_TRUE(Takes(note, MachineTruck)) << stem << ": nothing counts its " << goals.targetlogs << " logs";
        if (goals.targetchips > 0)
            EXPECT_TRUE(Takes(note, MachineChipTruck))
                << stem << ": nothing counts its " << goals.targetchips << " loads of chips";
    }
}

TEST(LevelLoadTest, EveryShippedLevelHoldsEverySoundTheSoundPlayerAsksFor)
{
    const TLevelRun& run = RunLevels();
    ASSERT_FALSE(run.goals.empty());
    for (const auto& [stem, note] : run.goals)
        EXPECT_EQ(note.missingSounds, std::vector<std::string>{}) << stem;
}

} // namespace
