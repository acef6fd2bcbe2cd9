#pragma once
// The help window's content, which every repository carries:
//
//     ui/help.txt        the help categories, in the order of the window's
//                        list:
//                            category TEXTID
//                            page TEXTID TEXTURE      (at most 4 a category)
//                        a category's name and each page's text are text
//                        ids of lang/; each page's picture a texture of the
//                        front end's pictures ('#' starts a comment)
//     ui/help-textures.txt
//                        the help pages' and the tutorial pages' pictures
//                        (the format of TextureContent.h)
//     (generated)        the help form, made in the UX control managers: a
//                        form with its title, close button, the category
//                        grid (rows of a label bound to "lblHelpCategory")
//                        with its scroller, and four page slots of a
//                        picture and a label; the looks come from the UX
//                        manager's styles "HelpText", "HelpButton",
//                        "HelpRow" and "HelpTitle", which go with it; and the instance
//                        record "TUIHelpWindow" with its 20 references
//
// The categories go into the game logic manager (class type 170), where a
// level's image takes them; the form, the styles and the instance record
// into the UX manager and its control managers. The pictures and fonts must
// be made before (every texture of the manager is then final).

#include "game/logic/THelpCategory.h"
#include "tools/content/RepositoryBuilder.h"
#include "tools/content/ShaderContent.h"
#include "ux/manager/TUXRecords.h"

#include <memory>
#include <string>
#include <vector>

struct THelpContent
{
    THelpContent();
    ~THelpContent();
    THelpContent(const THelpContent&) = delete;
    THelpContent& operator=(const THelpContent&) = delete;

    // Storage the managers' arrays refer to.
    std::vector<THelpCategory> categories;
    struct TRecords;
    std::unique_ptr<TRecords> records;
};

// The pictures of ui/help-textures.txt made textures of the running
// program's texture manager, their bytes into the repository (as
// BuildTextures makes them). The window and the tutorial find them by their
// names through the texture manager, so they take no user id of the
// cluster, whose table a level fills nearly to its end; false with the
// first error.
bool BuildHelpPictures(const std::string& folder, RepositoryBuilder& repository, TContentError& error);

// Reads ui/help.txt of the content folder, makes the form and gives every
// record to its manager; false with the first error.
bool BuildHelpContent(const std::string& folder, THelpContent& content, TContentError& error);
