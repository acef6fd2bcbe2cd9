#pragma once
// The objects the ballistics draws its trails with, named by their user ids:
// the texture "TrailTexture", painted from a picture file (TextureContent.h),
// and the material "TrailShader" over the engine's
// "Shader_particle_alphablend" with that texture in its first slot. Every
// repository the game loads carries them: the common content builds them
// after the engine's content, whose shader the material uses. The texture
// goes into the running program's texture manager (its bytes into the
// repository), the material into its material manager.
//
// A file without "TrailTexture" and a program without the shader are
// refused.

#include "tools/content/RepositoryBuilder.h"
#include "tools/content/ShaderContent.h"

#include <string>

class TClusterManager;

// Builds both from the picture file at path; false with the first error.
// An empty path paints nothing: the texture was made with the engine's
// content (TEngineContent::addedPictures), before anything kept a pointer
// into the texture array.
bool BuildTrailContent(const std::string& path, RepositoryBuilder& repository, TContentError& error);

// The manager whose array holds the material; the texture is in the texture
// manager with the engine's content.
TClusterManager* TrailContentManager();
