#pragma once
// The engine's own content, built with the engine's classes inside their
// managers from the readable sources of a content folder:
//
//     global.fx           the global effect; its parameters are the global
//                         parameter table
//     vertex-formats.txt  named vertex formats the shaders' variants use
//     shaders/NAME.fx     one shader NAME each (ShaderContent.h)
//     meshes.txt          mesh data: vertices of a named format, indices
//     views.txt           the render scene and its queues, the camera, the
//                         viewport set and its viewports
//     textures.txt        pictures painted into textures (TextureContent.h)
//
// A cluster load replaces every array, so each repository the program loads
// must carry this content again: later repository builders call
// BuildEngineContent first and add their own content after it. Shader bytes
// go into the repository being built; the records go into the managers of
// the running program (shader, mesh, render scene, camera, viewport and
// texture managers), from which SaveEngineCluster writes the cluster image. Output is deterministic: the
// same sources give the same bytes.

#include "tools/content/RepositoryBuilder.h"
#include "tools/content/ShaderContent.h"

#include "engine/render/scene/TRenderQueue.h"
#include "engine/render/scene/TRenderScene.h"
#include "engine/render/scene/TViewportSet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TClusterManager;

struct TEngineContent
{
    // The engine repository's id; it stays open while levels load.
    static constexpr int32_t RepositoryId = 1;

    explicit TEngineContent(int32_t id = RepositoryId, uint32_t flags = TRepositoryHeader::FlagResident)
        : repository(id, flags)
    {
    }

    // Content folders built with the engine's, after it: each may hold
    // vertex-formats.txt (formats for its own and the engine's shaders),
    // NAME.fx shader sources (compiled with the engine's, so that every
    // shader's variants lie in the one variant array), meshes.txt and
    // textures.txt. A game system's content (the sky's shaders, dome and
    // textures) comes in this way.
    std::vector<std::string> addedFolders;
    // Picture files (TextureContent.h) painted after every other texture of
    // the content, before anything keeps a pointer to one: the textures a
    // game system's content finds by their user ids (the rain's drops, the
    // projectile trails).
    std::vector<std::string> addedPictures;
    RepositoryBuilder repository;
    // Storage the managers' arrays refer to until the image is saved.
    std::vector<TDxShaderProgramData> variants;
    std::unique_ptr<TViewportSet[]> viewportSets;
    std::unique_ptr<TRenderScene[]> renderScenes;
    std::unique_ptr<TRenderQueue[]> renderQueues;
    // Warnings for the tool's user ("FILE: warning: TEXT").
    std::vector<std::string> warnings;
};

// Fills the running program's managers and the repository; false with the
// first error.
bool BuildEngineContent(const std::string& folder, TEngineContent& content, TContentError& error);

// The managers whose arrays and blocks hold the content, names first.
std::vector<TClusterManager*> EngineContentManagers();

// The cluster image of the managers (and the name store), and of the further
// managers given; empty when the stream failed.
std::vector<uint8_t> SaveEngineCluster(const std::vector<TClusterManager*>& more = {});

// The image into the repository, written to path (atomically: a temporary
// file renamed); false when it could not be written.
bool WriteEngineRepository(TEngineContent& content, const std::string& path,
                           const std::vector<TClusterManager*>& more = {});

// The repository written to path through a temporary file renamed into
// place; false (and nothing left) when it could not be written.
bool WriteRepositoryAtomically(const RepositoryBuilder& repository, const std::string& path);
