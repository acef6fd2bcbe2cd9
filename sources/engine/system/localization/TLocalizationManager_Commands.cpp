// The localization manager's console commands and variable: language_list,
// language and localization_showid.
#include "engine/system/localization/TLocalizationManager.h"

#include "core/system/TFindFile.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/variables/TVariable.h"

#include <cstdio>
#include <cstring>

namespace {

// Prints the known languages whose names contain the first parameter. The match is case-sensitive
// and may lie anywhere in the name, so "man" finds "german". Packs that lie in the data folder but
// were never loaded are not listed; the completion of the language command offers those.
class TCommandlanguage_list : public TCommand
{
public:
    TCommandlanguage_list()
        : TCommand("language_list", "list game text languages", "List all supported game text languages.", 0)
    {
    }

    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        // Nothing is printed for a resolve call, while the language is locked, or before the
        // localization manager exists.
        if (resolve || g_LanguageLocked || !g_LocalizationManager)
            return;
        const char* filter = instruction.count > 0 ? instruction.parameters[0].asChar() : "";
        for (int i = 0; i < g_LocalizationManager->GetLanguageCount(); ++i)
        {
            const char* name = g_LocalizationManager->GetLanguageName(i).asChar();
            if (strstr(name, filter))
                g_CommandManager->Print("   %s", name);
        }
    }
};

// Chooses the language named by the first parameter. A second parameter, whatever its value, also
// locks the choice for the rest of the run as far as these commands go, since neither of them
// clears the lock.
class TCommandlanguage : public TCommand
{
public:
    TCommandlanguage() : TCommand("language", "set game text language", "Sets game text localization language.", 0) {}

    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve || g_LanguageLocked || !g_LocalizationManager)
            return;
        if (instruction.count < 1)
        {
            g_CommandManager->PrintError("command does not take %d parameters (at least %d expected)",
                                         instruction.count, 1);
            return;
        }
        // The lock is tested only on entry, so setting it here does not stop this same call from
        // choosing its language. It is set before the choice and stays set even when the language
        // turns out to be undeclared.
        if (instruction.count > 1)
            g_LanguageLocked = 1;
        if (g_LocalizationManager->SetLanguage(instruction.parameters[0]) != 0)
            g_CommandManager->PrintError("'%s': undeclared language", instruction.parameters[0].asChar());
    }

    // The known languages, then the packs in the data folder.
    void GetCompletion(const char* prefix, int wordCount, const char* partial, TCompletionList& completions,
                       TCompletionList& descriptions) override
    {
        (void)partial;
        // Completions are offered for the first parameter only, and for none once the language is
        // locked.
        if (wordCount != 1 || g_LanguageLocked || !g_LocalizationManager)
            return;
        char line[TCommandManager::PrintBufferSize];
        for (int i = 0; i < g_LocalizationManager->GetLanguageCount(); ++i)
        {
            snprintf(line, sizeof(line), "%s%s ", prefix, g_LocalizationManager->GetLanguageName(i).asChar());
            AddCompletion(completions, descriptions, line, "Official language");
        }
        TFindFile search;
        // First() and Next() return 0 for as long as there is a match.
        for (int found = search.First("data/*.language"); found == 0; found = search.Next())
        {
            // As large as the found name's own array, so the copy is never cut short.
            char name[sizeof(TFindData::name)];
            snprintf(name, sizeof(name), "%s", search.Match().name);
            // Cuts at the last dot only: "a.b.language" becomes "a.b", the name that leads back to
            // the same file.
            if (char* dot = strrchr(name, '.'))
                *dot = 0;
            snprintf(line, sizeof(line), "%s%s ", prefix, name);
            AddCompletion(completions, descriptions, line, "External language pack");
        }
    }
};

class Tlocalization_showidVariable : public TVariable
{
public:
    Tlocalization_showidVariable()
        : TVariable("localization_showid", "show localization id", 0, TVariableValue::Int(0))
    {
    }

    // Copies the value into a plain global, so code that fetches texts can test it without going
    // through the variable.
    void OnValueChanged() override { g_ShowTextIds = value.ToInt(); }
};

TCommandlanguage_list s_language_list;
TCommandlanguage s_language;
Tlocalization_showidVariable s_localization_showid;

} // namespace
