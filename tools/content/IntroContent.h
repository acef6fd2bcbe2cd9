#pragma once
// The intro's content: the start-up slide show of intro.data, described in
// the folder content/intro:
//
//     pictures.txt      the pictures, painted as TextureContent.h paints;
//                       their pixels go into the intro's own repository
//     intro.txt         the slide show, one setting a line:
//         crossfade 0|1           the next picture fades in under the last
//         referencewidth PIXELS   the virtual screen's width (1 or more)
//         fadein SECONDS          (0 or more)
//         fadeout SECONDS         (0 or more)
//         picture NAME SECONDS    a picture of pictures.txt and how long it
//                                 shows; at most 16, played in order
//
// The record goes into the running program's loading manager; the
// repository is the common content (CommonContent.h) built for the intro's
// id with the record and the pictures added.

#include "qgame/loading/TUIIntro.h"
#include "tools/content/CommonContent.h"

#include <string>
#include <vector>

struct TIntroContent
{
    TUIIntro record;
};

// The slide show of intro.txt (path names it in errors) into record, the
// texture pointers left null; false with the first error.
bool ParseIntro(const std::string& path, const std::string& text, TUIIntro& record, std::vector<std::string>& names,
                TContentError& error);

// Paints the pictures of pictures.txt into the repository; false with the
// first error. It runs before the common content is built: the texture
// manager's array moves as it grows, and the common content keeps pointers
// to its textures.
bool BuildIntroPictures(const std::string& folder, RepositoryBuilder& repository, TContentError& error);

// Hands the record, with the pictures BuildIntroPictures painted, to the
// loading manager; false with the first error.
bool BuildIntroContent(const std::string& folder, TIntroContent& content, TContentError& error);

// The common content with the intro's record, written to path (atomically).
bool WriteIntroRepository(TCommonContent& content, const std::string& path);
