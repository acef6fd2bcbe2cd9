#pragma once
// A scene with a resource manager of its own, and resources whose bytes are
// written by the test into repositories of their own.

#include "RepositoryBuilder.h"
#include "SceneFixture.h"
#include "engine/system/resources/TResourceManager.h"

#include <string>
#include <vector>

class ResourceSceneTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        previousResources = g_ResourceManager;
        resources = TrackedNew<TResourceManager>();
        g_ResourceManager = resources;
    }
    void TearDown() override
    {
        ReleaseLoaded();
        g_ResourceManager = previousResources;
        TrackedDelete(resources);
        SceneTest::TearDown();
    }

    // Fixtures whose managers hold loaded resources release them first.
    void ReleaseLoaded()
    {
        for (TResource* resource : loaded)
            resource->Release();
        loaded.clear();
    }

    // Writes the bytes as a resource of a new repository, points the
    // resource at them (declaring declaredSize bytes) and requests it: the
    // request's answer (0 loaded).
    int LoadBytes(TResource& resource, const std::vector<uint8_t>& bytes, uint32_t declaredSize)
    {
        const int32_t id = 0x300 + repositoryCount;
        // Resident: a later load does not close it under the loaded resources.
        RepositoryBuilder builder(id, TRepositoryHeader::FlagResident);
        resource.offset = builder.AddBytes(bytes);
        resource.size = declaredSize;
        resource.repositoryId = id;
        const std::string file = "resources" + std::to_string(repositoryCount++) + ".data";
        builder.Write(file);
        EXPECT_EQ(resources->LoadRepository(file.c_str(), 0), 0);
        loaded.push_back(&resource);
        return resource.Request();
    }
    int LoadBytes(TResource& resource, const std::vector<uint8_t>& bytes)
    {
        return LoadBytes(resource, bytes, static_cast<uint32_t>(bytes.size()));
    }

    TResourceManager* resources = nullptr;
    // Released when the test ends.
    std::vector<TResource*> loaded;

private:
    TResourceManager* previousResources = nullptr;
    int repositoryCount = 0;
};
