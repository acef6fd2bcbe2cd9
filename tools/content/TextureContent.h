#pragma once
// Picture content: pictures described in text and painted into A8R8G8B8
// pixels at build time, so that no picture is kept as a binary.
//
//     texture NAME WIDTH HEIGHT [mipmaps]
//                        starts a picture, every pixel 0x00000000; sides
//                        run from 1 to 1024, to 2048 for a picture that
//                        carries its smaller levels (mipmaps)
//     rect L T R B COLOUR                  fills the rectangle
//     gradient L T R B COLOUR COLOUR [across]
//                        fills it from the first colour at the top (left)
//                        to the second at the bottom (right)
//     border L T R B WIDTH COLOUR          a frame inside its edges
//     grain L T R B SEED AMOUNT            seeded light and dark grain
//     triangle X Y X Y X Y COLOUR          a blended triangle
//     disc X Y RADIUS COLOUR               a blended disc, smooth edges
//     text X BASELINE SIZE FACE COLOUR ALIGN "TEXT"
//                        FreeType text (FontContent.h), aligned 'left',
//                        'centre' or 'right' at X; "{game-version}" and
//                        "{engine-version}" in TEXT stand for the versions
//                        the programs carry
//
// A rectangle runs from (L, T) up to, not including, (R, B), lies inside its
// picture and is not empty; colours are 0xAARRGGBB; '#' starts a comment.
// Later lines paint over earlier ones (PicturePaint.h).

#include "core/cluster/TClusterHandle.h"
#include "tools/content/RepositoryBuilder.h"
#include "tools/content/ShaderContent.h"

#include <cstdint>
#include <string>
#include <vector>

class TTexture;

struct TPicture
{
    std::string name;
    int width = 0;
    int height = 0;
    // 0xAARRGGBB, rows top first.
    std::vector<uint32_t> pixels;
    // The texture carries its smaller levels (PicturePaint.h).
    bool mipmaps = false;
    int line = 0;
};

// The pictures of the text (path names it in errors); false with the first
// error.
bool ParsePictures(const std::string& path, const std::string& text, std::vector<TPicture>& pictures,
                   TContentError& error);

// Appends the pixels as the bytes of one A8R8G8B8 level (blue, green, red,
// alpha).
void AppendPictureBytes(std::vector<uint8_t>& to, const TPicture& picture);

// Makes the picture a texture of the running program's texture manager (one
// level, A8R8G8B8) whose bytes go into the repository. The manager's array
// may move as it grows: pointers to its textures are taken once every
// texture is made.
TTexture* AddPictureTexture(const TPicture& picture, RepositoryBuilder& repository);

// Reads the pictures of the file and makes each a texture of the running
// program's texture manager (one level, A8R8G8B8) whose bytes go into the
// repository; false with the first error. Every texture of the manager is
// then found by its name as a user id.
bool BuildTextures(const std::string& path, RepositoryBuilder& repository, TContentError& error);

// The same pictures made textures, without user ids: for textures found by
// their names through the texture manager only.
bool BuildPictureTextures(const std::string& path, RepositoryBuilder& repository, TContentError& error);

// The handle of the texture whose user id is the name; the null handle when
// no loaded texture has it.
TClusterHandle FindTextureHandle(const std::string& userId);
