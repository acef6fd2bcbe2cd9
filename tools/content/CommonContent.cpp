/*
 * Builds the shared content step by step into the running program's managers and two repositories,
 * then saves those managers' state as a cluster image. The managers are given pointers into the
 * TCommonContent, so it has to stay alive and its arrays unmoved until the image is written. The
 * build order matters, because later steps look up or point to what earlier ones made. A step that
 * fails ends the build, but what earlier steps gave to the managers stays there.
 */
#include "tools/content/CommonContent.h"

#include "core/cluster/TCluster.h"
#include "engine/input/TInputManager.h"
#include "engine/render/text/TTextureFontManager.h"
#include "engine/sound/TSoundManager.h"
#include "engine/system/resources/TResourceLink.h"
#include "engine/system/localization/TLocalizationManager.h"
#include "engine/system/nodes/TNodeManager.h"
#include "game/frontend/TUIManager.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"
#include "tools/content/CursorContent.h"
#include "tools/content/LanguageContent.h"
#include "tools/content/ResourceLinkContent.h"
#include "tools/content/SoundPlayerContent.h"
#include "tools/content/TextureContent.h"
#include "tools/content/ZeroedRecords.h"
#include "ux/manager/TControlManager.h"
#include "ux/manager/TUXManager.h"

#include <algorithm>
#include <new>
#include <set>

namespace {

// "actions.inc": one action name a line; '#' starts a comment.
bool BuildActions(const std::string& path, TCommonContent& content, TContentError& error)
{
    std::string text;
    if (!ReadContentFile(path, text, error))
        return false;
    if (!g_InputManager)
        return FailContent(error, path, 0, "the program has no input manager");
    std::vector<std::string> names;
    for (TContentLines lines(text); lines.Next();)
    {
        const std::vector<std::string>& words = lines.Words();
        if (words.size() != 1)
            return FailContent(error, path, lines.Number(), "a line is one action name");
        if (std::find(names.begin(), names.end(), words[0]) != names.end())
            return FailContent(error, path, lines.Number(), "action '" + words[0] + "' is declared twice");
        // Tested before the name is added, so a file with exactly MaxActions names passes and the
        // next name is refused with its own line number.
        if (names.size() == TInputManager::MaxActions)
            return FailContent(error, path, lines.Number(), "at most 128 actions");
        names.push_back(words[0]);
    }

    const int count = static_cast<int>(names.size());
    content.actions = ZeroedArray<TInputAction>(names.size());
    // The index maps a name to its position in the action array, which follows the file: the third
    // name declared is stored with 2. Array and index therefore have to be built from the same
    // list, in the same order.
    auto index = std::make_unique<TInputManager::TActionIndex>();
    for (int i = 0; i < count; ++i)
    {
        content.actions[i].name = TName(names[i].c_str(), 1);
        index->Insert({content.actions[i].name, i});
    }
    g_InputManager->SetArray(TInputAction::TypeId, content.actions.get(), count);
    // The block ends after the pairs in use, not at the index's full capacity: with 3 actions it
    // is the bytes before the pairs plus 3 entries.
    const int32_t size = static_cast<int32_t>(TInputManager::TActionIndex::PairsOffset() +
                                              count * sizeof(TInputManager::TActionIndexEntry));
    if (g_InputManager->SetBlock(0, index.get(), size) != 0)
        return FailContent(error, path, 0, "the input manager refused the action index");
    return true;
}

// The sound player's sounds and menu emitters stand in every repository the
// program loads.
bool BuildSounds(const std::string& folder, TCommonContent& content, TContentError& error)
{
    // The list has to be filled before it is installed, since InstallSounds hands over what it
    // finds there and puts data into the engine's repository.
    AddSoundPlayerSounds(content.sounds);
    if (!InstallSounds(content.sounds, content.engine.repository))
        return FailContent(error, folder, 0, "the program has no sound manager");
    if (!g_NodeManager)
        return FailContent(error, folder, 0, "the program has no node manager");
    content.emitters = ZeroedArray<TNode>(SoundPlayerEmitterCount);
    PlaceSoundPlayerEmitters(content.emitters.get());
    g_NodeManager->SetArray(TNode::TypeId, content.emitters.get(), SoundPlayerEmitterCount);
    // The pointers lead into content.emitters, the same storage the node manager's array was just
    // given, so both refer to the same nodes. Replacing that array later would leave the two with
    // stale pointers.
    std::vector<TNode*> emitters;
    for (int i = 0; i < SoundPlayerEmitterCount; ++i)
        emitters.push_back(&content.emitters[i]);
    return SetSoundPlayerEmitters(folder, emitters, error);
}

// The two layers every form of the UX framework joins, in its layer manager.
bool BuildUXLayers(const std::string& folder, TCommonContent& content, TContentError& error)
{
    if (!g_UXLayerManager)
        return FailContent(error, folder, 0, "the program has no UX layer manager");
    // The storage type in the header spells its size as a literal 2. Should LayerCount change
    // alone, the loop below would construct layers past the end of the bytes, so the build stops
    // here instead.
    static_assert(TUXManager::LayerCount == 2, "the storage holds two layers");
    content.layers = std::make_unique<TCommonContent::TLayerStorage>();
    // Layers own nothing: the storage goes without their destructors.
    auto* layers = reinterpret_cast<UX::TLayer*>(content.layers->bytes);
    for (int i = 0; i < TUXManager::LayerCount; ++i)
        new (&layers[i]) UX::TLayer();
    g_UXLayerManager->SetArray(UX::TLayer::TypeId, layers, TUXManager::LayerCount);
    return true;
}

} // namespace

// Only the engine's repository takes the caller's id. The other keeps one fixed id, which is what
// lets each repository built this way name it as a dependency.
TCommonContent::TCommonContent(int32_t id)
    : engine(id, 0), ui(RepositoryIds::Ui, TRepositoryHeader::FlagResident | TRepositoryHeader::FlagMapped)
{
    engine.repository.DependsOn(RepositoryIds::Ui);
}

bool BuildCommonContent(const std::string& folder, TCommonContent& content, TContentError& error)
{
    // Every texture is made before anything keeps a pointer to one: the
    // texture manager's array moves as it grows.
    std::set<char16_t> characters;
    // The chain runs left to right and stops at the first failure, so its order carries the
    // dependencies: the languages collect the characters that the fonts are then rendered for, and
    // the cursors look up both textures and actions by name.
    if (!BuildEngineContent(folder + "/engine", content.engine, error) ||
        !BuildTextures(folder + "/ui/textures.txt", content.ui, error) ||
        !BuildHelpPictures(folder, content.ui, error) ||
        !BuildLanguages(folder + "/lang", error, &characters) ||
        !BuildFonts(folder + "/ui/fonts.txt", characters, content.ui, content.fonts, error) ||
        !BuildUiRecords(folder + "/ui", content.uiRecords, error) ||
        !BuildActions(folder + "/actions.inc", content, error) ||
        !BuildCursors(folder + "/ui/cursor.txt", content.cursors, error) || !BuildSounds(folder, content, error) ||
        !BuildUXLayers(folder, content, error) || !BuildHelpContent(folder, content.help, error))
        return false;
    // Sounds come first, then font layers. The links are gathered from this list and the same list
    // is kept in content.linked, so the two stay in step.
    std::vector<TResource*> linked = SoundResources(content.sounds);
    const std::vector<TResource*> fonts = LinkFontLayers(content.fonts);
    linked.insert(linked.end(), fonts.begin(), fonts.end());
    GatherResourceLinks(linked, content.links);
    content.linked = linked;
    return true;
}

std::vector<TClusterManager*> CommonContentManagers()
{
    std::vector<TClusterManager*> managers;
    // A braced list in a range for needs elements of one type, hence the cast on each manager
    // pointer. The resource links' manager has no global here and is found through the cluster's
    // type registry. Managers the program lacks are null and are left out.
    for (TClusterManager* manager : {static_cast<TClusterManager*>(g_InputManager),
                                     static_cast<TClusterManager*>(g_UIManager),
                                     static_cast<TClusterManager*>(g_TextureFontManager),
                                     static_cast<TClusterManager*>(g_LocalizationManager),
                                     static_cast<TClusterManager*>(g_SoundManager),
                                     static_cast<TClusterManager*>(g_NodeManager),
                                     static_cast<TClusterManager*>(g_SoundPlayerManager),
                                     static_cast<TClusterManager*>(g_UXManager),
                                     g_Cluster->GetType(TResourceLink::TypeId).manager})
        if (manager)
            managers.push_back(manager);
    // The null test is part of the loop condition, so a program without a UX manager adds no
    // control managers.
    for (int i = 0; g_UXManager && i < g_UXManager->GetControlManagerCount(); ++i)
        managers.push_back(g_UXManager->GetControlManager(i));
    return managers;
}

bool WriteCommonRepository(TCommonContent& content, const std::string& path)
{
    const std::vector<uint8_t> image = SaveEngineCluster(CommonContentManagers());
    // An empty image counts as a failed save; returning here leaves the repository without a new
    // image and the file at path unwritten.
    if (image.empty())
        return false;
    content.engine.repository.SetClusterImage(image);
    return WriteRepositoryAtomically(content.engine.repository, path);
}
