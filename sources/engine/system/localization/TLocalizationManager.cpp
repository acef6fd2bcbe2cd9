/*
 * Keeps the known languages and hands out the current one's texts by id or by index. Each language
 * has the same index in names and tables, and current selects one, a negative value meaning none.
 * SetLanguage picks a known language or has LoadLanguagePack add one from a file and then tries
 * again. Lookups go through FindText, which needs entries sorted by id, and _EntryText, which
 * finds the characters in the language's own text or in the block shared between tables.
 */
#include "engine/system/localization/TLocalizationManager.h"

#include "core/cluster/TCluster.h"
#include "core/stream/TFileStream.h"
#include "core/system/FileAttributes.h"
#include "core/system/TFindFile.h"
#include "core/system/TSystemLog.h"
#include "core/system/WideText.h"
#include "engine/input/TInputManager.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TResourceManager.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <utility>

TLocalizationManager* g_LocalizationManager = nullptr;
int32_t g_LanguageLocked = 0;
// Nonzero makes the text getters return the id's name in place of the text.
int32_t g_ShowTextIds = 0;

namespace {

// The program's localization manager, registered during static
// initialisation.
struct TLocalizationManagerInstance
{
    TLocalizationManager manager;
    TLocalizationManagerInstance()
    {
        g_ManagerManager->RegisterManager("Localization", "Localization", &g_LocalizationManager, &manager);
    }
    ~TLocalizationManagerInstance()
    {
        // Cleared only while it still points to this manager, so another one set in the meantime
        // is kept.
        if (g_LocalizationManager == &manager)
            g_LocalizationManager = nullptr;
    }
};

TLocalizationManagerInstance s_LocalizationManager;

// Set while a pack is read for SetLanguage, so that a pack that does not
// bring the language asked for cannot start another read.
int32_t s_LoadingPack = 0;

const char16_t EmptyText[1] = {};

// The pack of a language, "data/<name>.language"; its name is matched
// ignoring case, as language names are. 1 and the path when it exists.
int FindPack(const char* name, char* path, int size)
{
    // The name becomes part of a path and of a search pattern: a wildcard could match some other
    // pack, and a slash would lead out of "data/". A result of size or more from snprintf means
    // the path was cut.
    if (strpbrk(name, "*?/\\") || snprintf(path, size, "data/%s.language", name) >= size)
        return 0;
    if (__FileExists(path))
        return 1;
    TFindFile search;
    // The path serves as the search pattern first and is then overwritten with the name as the
    // disk spells it.
    if (search.First(path) != 0 || snprintf(path, size, "data/%s", search.Match().name) >= size)
        return 0;
    return 1;
}

// An 8-bit name widened into the buffer, cut to fit.
const char16_t* WidenName(char16_t* buffer, int capacity, const char* text)
{
    int length = static_cast<int>(strlen(text));
    // Leaves one unit of the buffer for the terminator.
    if (length > capacity - 1)
        length = capacity - 1;
    __ToWide(buffer, capacity, text, length);
    return buffer;
}

} // namespace

TLocalizationManager::TLocalizationManager()
{
    if (g_Cluster)
        g_Cluster->AddMemoryManager(this, ClusterKey);
}

TLocalizationManager::~TLocalizationManager()
{
    if (g_Cluster)
        g_Cluster->RemoveMemoryManager(this);
}

void TLocalizationManager::BeginManager()
{
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
    if (g_Cluster)
        g_Cluster->AddMethods(this);
}

void TLocalizationManager::_PublishLanguage()
{
    if (g_InputManager)
        g_InputManager->SetLayoutLanguage(GetCurrentLanguageName());
}

// Gives a default TName when no language is current.
TName TLocalizationManager::GetCurrentLanguageName() const
{
    return current >= 0 && current < names.Count() ? names[current] : TName();
}

// An entry's offset counts from the table's own text if it has one, otherwise from the shared
// block. Null means that the offset lies behind the shared block's last zero, where a text would
// have no end.
const char16_t* TLocalizationManager::_EntryText(const TLanguageTable& table, const TTextEntry& entry) const
{
    // A pack with an empty text block cannot have entries, as TLanguagePack refuses them, so its
    // entries never reach the shared block by mistake.
    if (table.text.Count() > 0)
        return table.text.Data() + entry.text;
    if (static_cast<int64_t>(entry.text) > sharedLastZero)
        return nullptr;
    return sharedText.Data() + entry.text;
}

// Binary search in the current language; the result is an index into its entries, or -1. With five
// entries and the id at 3, middle is 2, low becomes 3, and the next middle is 3.
int TLocalizationManager::FindText(TName id) const
{
    if (current < 0)
        return -1;
    const DArray<TTextEntry, 0>& entries = tables[current].entries;
    int low = 0;
    int high = entries.Count() - 1;
    while (low <= high)
    {
        const int middle = low + (high - low) / 2;
        if (entries[middle].id == id)
            return middle;
        if (entries[middle].id < id)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

int TLocalizationManager::GetTextCount() const
{
    return current >= 0 ? tables[current].entries.Count() : 0;
}

const char16_t* TLocalizationManager::GetText(TName id, int expand)
{
    // One buffer for all calls: the next call overwrites the text returned before. Use GetTextInto
    // to hold two texts at once.
    static char16_t buffer[TextBufferSize];
    return GetTextInto(buffer, TextBufferSize, id, expand);
}

// Callers must use the returned pointer, not their buffer: with no language current it is
// EmptyText and the buffer is untouched. An id without a text gives its own name, so a gap shows
// on screen.
const char16_t* TLocalizationManager::GetTextInto(char16_t* buffer, int capacity, TName id, int expand)
{
    if (g_ShowTextIds)
        return WidenName(buffer, capacity, id.asChar());
    if (current < 0)
        return EmptyText;
    const int index = FindText(id);
    const char16_t* text = index >= 0 ? _EntryText(tables[current], tables[current].entries[index]) : nullptr;
    if (!text)
        return WidenName(buffer, capacity, id.asChar());

    int length = 0;
    while (text[length])
        ++length;
    // The command manager refuses a result that does not fit, so a text too
    // long for the buffer is cut and left as it is.
    if (expand && g_CommandManager && length < capacity)
    {
        g_CommandManager->ExpandEnvironment(text, buffer, capacity);
        return buffer;
    }
    // With a capacity of 8, a text of 10 units is cut to 7 and the zero.
    if (length > capacity - 1)
        length = capacity - 1;
    memcpy(buffer, text, sizeof(char16_t) * length);
    buffer[length] = 0;
    return buffer;
}

const char16_t* TLocalizationManager::GetTextByIndex(int index)
{
    // Null marks an index outside the table, while an entry whose text cannot be reached gives an
    // empty text.
    if (current < 0 || index < 0 || index >= tables[current].entries.Count())
        return nullptr;
    const TTextEntry& entry = tables[current].entries[index];
    if (g_ShowTextIds)
    {
        // Separate from GetText's buffer, so the two do not overwrite each other. An id name too
        // long for it gives an empty text.
        static char16_t idText[IdTextSize];
        const char* name = entry.id.asChar();
        idText[0] = 0;
        if (strlen(name) < IdTextSize)
            __ToWide(idText, IdTextSize, name, -1);
        return idText;
    }
    const char16_t* text = _EntryText(tables[current], entry);
    return text ? text : EmptyText;
}

int TLocalizationManager::SetLanguage(TName name)
{
    // Recorded before anything can fail, so it keeps the name asked for even if current does not
    // change.
    requested = name;
    const char* text = name.asChar();
    if (!*text)
        return 1;
    for (int i = 0; i < names.Count(); ++i)
    {
        // Compared ignoring case, in line with how FindPack looks for the file.
        if (strcasecmp(names[i].asChar(), text) == 0)
        {
            current = i;
            _PublishLanguage();
            return 0;
        }
    }

    // Reached in the nested call below when the pack just read carries some other name; returning
    // here ends the recursion after one read.
    if (s_LoadingPack)
        return 1;
    s_LoadingPack = 1;
    int result = 1;
    char path[TFileStream::PathSize];
    // The pack only adds its language to the list; the nested call finds it there and makes it
    // current.
    if (FindPack(text, path, sizeof(path)) && LoadLanguagePack(path) == 0)
        result = SetLanguage(name);
    s_LoadingPack = 0;
    return result;
}

int TLocalizationManager::LoadLanguagePack(const char* path)
{
    // Tested before the file is opened; it keeps the new index below MaxLanguages.
    if (names.Count() >= MaxLanguages)
    {
        LOG_ERROR("TLocalizationManager::LoadLanguagePack(): error: ", "'%s': %d languages are known already", path,
                  MaxLanguages);
        return LanguagePackRefused;
    }
    TFileStream file;
    if (file.Open(TName(path, 1), FileStreamRead) != FileStreamOpened)
        return LanguagePackRefused;
    TLanguagePack pack;
    const int result = pack.Read(&file, path);
    file.Close();
    // Nothing has been added yet, so a refused pack leaves the list of languages as it was.
    if (result != LanguagePackRead)
        return result;

    const TName language(pack.Name(), 1);
    TName::Keep(language);
    const int index = names.Count();
    names.SetCount(index + 1);
    names[index] = language;
    // The pack is local and ends with this call, so its arrays are moved into the table instead of
    // being copied. The current language stays as it is.
    tables[index].entries = std::move(pack.Entries());
    tables[index].text = std::move(pack.Text());
    return 0;
}
