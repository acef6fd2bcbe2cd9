#pragma once
// The content every repository the game loads carries. A cluster load
// replaces every array, so the front end's menu, the intro and each level
// build this content first and add their own after it:
//
//     engine/             the engine's content (EngineContent.h)
//     ui/textures.txt     the front end's pictures (TextureContent.h); their
//                         pixels go into the shared resident repository
//                         ui.data, which every repository depends on
//     ui/fonts.txt       the texture fonts, rendered with FreeType
//                         (FontContent.h); their glyph tables and layer
//                         pixels go into ui.data too
//     ui/icons.txt, ui/styles.txt
//                         the toolkit's icons and styles (UiRecordContent.h)
//     lang/NAME.txt       the official languages' texts (LanguageContent.h)
//     actions.inc         the input actions, one name a line (at most 128):
//                         the action array and its index
//     ui/cursor.txt       the input manager's cursors (CursorContent.h)
//     (generated)         the sound player's named sounds, lists and groups
//                         (SoundPlayerContent.h), which the menu plays too,
//                         and its 24 menu emitters: the node array, which a
//                         level's nodes follow, and the sound player's block
//     (generated)         the UX framework's two layers, the roots of its
//                         forms (its users link the UX library whole)
//     ui/help-textures.txt
//                         the help pages' and the tutorial pages' pictures
//                         (HelpContent.h), into ui.data with the others
//     ui/help.txt, (generated)
//                         the help categories, the help form, its styles
//                         and its instance record (HelpContent.h)
//
// The records go into the running program's managers, the shared bytes into
// `ui`, the rest into `engine.repository`; WriteCommonRepository saves the
// cluster image with the engine's cluster writer.

#include "engine/input/TInputAction.h"
#include "engine/input/TInputCursor.h"
#include "engine/system/nodes/TNode.h"
#include "tools/content/EngineContent.h"
#include "tools/content/FontContent.h"
#include "tools/content/HelpContent.h"
#include "tools/content/RepositoryIds.h"
#include "tools/content/SoundContent.h"
#include "tools/content/UiRecordContent.h"
#include "ux/forms/TLayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TResource;

struct TCommonContent
{
    // The repository being built, which depends on ui.data.
    explicit TCommonContent(int32_t id);

    TEngineContent engine;
    RepositoryBuilder ui;
    // Storage the input manager's action array refers to.
    std::unique_ptr<TInputAction[]> actions;
    std::unique_ptr<TInputCursor[]> cursors;
    TUiRecords uiRecords;
    TSoundContent sounds;
    // Storage the node manager's array refers to: the sound player's menu
    // emitters.
    std::unique_ptr<TNode[]> emitters;
    TFontContent fonts;
    // Every resource link of the content (sounds, fonts), as the image
    // holds them: the cluster's link array refers to it.
    std::vector<TResourceLink> links;
    // The resources that hold those links, in their order: a builder that
    // links resources of its own gathers these with them.
    std::vector<TResource*> linked;
    // Storage the UX layer manager's array refers to: zeroed before the
    // layers are made in it, so that the bytes between their fields are
    // the same at every build.
    struct TLayerStorage
    {
        alignas(UX::TLayer) unsigned char bytes[2 * sizeof(UX::TLayer)] = {};
    };
    std::unique_ptr<TLayerStorage> layers;
    THelpContent help;
};

// Fills the running program's managers and both repositories from the
// content folder (content/ in the source tree); false with the first error.
bool BuildCommonContent(const std::string& folder, TCommonContent& content, TContentError& error);

// The managers whose arrays and blocks hold the common content beside the
// engine's (EngineContentManagers).
std::vector<TClusterManager*> CommonContentManagers();

// The image into the repository, written to path (atomically); false when
// it could not be written.
bool WriteCommonRepository(TCommonContent& content, const std::string& path);

