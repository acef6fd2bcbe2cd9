#pragma once
// TLocalizationManager: the manager "Localization". It turns text ids (TName
// values) into UTF-16 texts of the current language. Up to eight languages
// are known at once: the official ones come with the loaded cluster image as
// memory blocks of this manager (cluster memory manager 3), the others from
// language packs, "data/<name>.language" (TLanguagePack.h), read when such a
// language is chosen and kept until the program ends.
//
// Each language's table holds its entries {id, text} sorted by id as signed
// numbers. A pack's language keeps its own text block and its entries name
// texts in it; a cluster language's entries name texts in the cluster's
// shared text block. Texts are named by their offset in 16-bit units, and
// every offset is checked against its block before it is kept.
//
// Rules: a text id without an entry shows its own name, so missing
// translations are visible; with show ids on every text is its id's name.
// Main thread only.

#include "core/cluster/TClusterMethods.h"
#include "core/system/TName.h"
#include "core/system/templates/DArray.h"
#include "core/system/templates/SArray.h"
#include "engine/system/localization/TLanguagePack.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/resources/TResourceMethods.h"

#include <cstdint>

class TLocalizationManager : public TManager, public TResourceMethods, public TClusterMethods
{
public:
    static constexpr int MaxLanguages = 8;
    static constexpr int TextBufferSize = 4096;
    static constexpr int IdTextSize = 128;
    static constexpr int32_t ClusterKey = 3;
    // Names, shared text, then the entries of languages 0 to 7.
    static constexpr int BlockCount = 2 + MaxLanguages;

    struct TLanguageTable
    {
        DArray<TTextEntry, 0> entries;
        // A pack's own texts; empty for a language of the cluster.
        DArray<char16_t, 0> text;
    };

    // Registers as cluster memory manager 3 when the cluster registry exists.
    TLocalizationManager();
    ~TLocalizationManager() override;

    int InitializeManager() override { return 0; }
    // Listens to the resource manager (its hooks stay empty) and to the
    // cluster.
    void BeginManager() override;

    // The text of an id in a shared buffer of 4,096 units; with expand set,
    // the environment references "$(name)" are replaced.
    const char16_t* GetText(TName id, int expand);
    // The same into the caller's buffer (capacity in units). Without a
    // current language the result is an empty text, not the buffer.
    const char16_t* GetTextInto(char16_t* buffer, int capacity, TName id, int expand);
    // Entry index's text of the current language in place; null without a
    // current language or outside the entries. With show ids on, the entry's
    // id name (empty when longer than 127 characters).
    const char16_t* GetTextByIndex(int index);
    // The entry index in the current language, or -1.
    int FindText(TName id) const;
    int GetTextCount() const;

    // Makes a known language current, or reads its pack, and tells the
    // input manager, whose key names follow the language; 0, or 1 when the
    // language is neither known nor loadable.
    int SetLanguage(TName name);
    // Reads a pack as a new language: 0; 1 when eight languages are known or
    // the file is no usable pack; 2 for another version.
    int LoadLanguagePack(const char* path);

    int GetLanguageCount() const { return names.Count(); }
    TName GetLanguageName(int index) const { return names[index]; }
    int GetCurrentLanguage() const { return current; }
    // The current language's name; the empty name when there is none.
    TName GetCurrentLanguageName() const;
    TName GetRequestedLanguage() const { return requested; }

    // Cluster memory blocks: 0 the language names (4 bytes each), 1 the
    // shared text (2 bytes a unit), 2 + i the entries of language i (8 bytes
    // each, offsets into block 1; none for a pack's language).
    int GetBlockCount() override { return BlockCount; }
    int GetDataSize() override;
    int GetBlock(int index, const void** data, int32_t* size) override;
    // Every block is checked before it is taken; a bad one is refused (1)
    // and changes nothing. More than eight names are fatal.
    int SetBlock(int index, const void* data, int32_t size) override;
    // A newly loaded cluster takes the requested language; the input manager
    // hears of the language either way.
    void OnClusterLoad() override;

private:
    // The input manager names keys in the current language's layout.
    void _PublishLanguage();
    // An entry's text, or null when it does not lie in its block.
    const char16_t* _EntryText(const TLanguageTable& table, const TTextEntry& entry) const;
    int _SetNames(const void* data, int32_t size);
    int _SetSharedText(const void* data, int32_t size);
    int _SetEntries(int language, const void* data, int32_t size);

    TLanguageTable tables[MaxLanguages];
    // The cluster's shared text, copied from its image, and the position of
    // its last zero (-1 when none): a text that starts after it has no end.
    DArray<char16_t, 0> sharedText;
    int32_t sharedLastZero = -1;
    SArray<TName, MaxLanguages, 0> names;
    int32_t current = -1;
    TName requested;
};

// The localization manager; null until it is constructed.
extern TLocalizationManager* g_LocalizationManager;
// Set by the language command's second parameter: the language stays as it
// is (language and language_list do nothing).
extern int32_t g_LanguageLocked;
// The value of localization_showid: every text is its id's name.
extern int32_t g_ShowTextIds;
