#pragma once
// Managers of the test's own installed as the program's globals for the
// length of a test, put back in reverse order by Restore. The engine
// cluster is a cluster registry of the test's own holding the name store
// and the engine content's managers, ready for the test's own managers and
// then its type table.
#include "core/cluster/TCluster.h"
#include "core/system/TNameManager.h"
#include "core/system/TrackedMemory.h"
#include "directx/render/scene/TDxCameraManager.h"
#include "directx/render/meshes/TDxMeshManager.h"
#include "directx/render/materials/TDxShaderManager.h"
#include "directx/render/materials/TDxTextureManager.h"
#include "directx/render/scene/TDxViewportManager.h"
#include "engine/render/scene/TRenderSceneManager.h"

#include <functional>
#include <vector>

class TInstalledManagers
{
public:
    // A fresh manager of class T as the program's global; made after the
    // test's cluster registry, it registers its arrays there.
    template <class T, class TGlobal>
    T* Install(TGlobal*& global)
    {
        T* manager = TrackedNew<T>();
        TGlobal* previous = global;
        global = manager;
        undo.push_back([&global, previous, manager] {
            global = previous;
            TrackedDelete(manager);
        });
        return manager;
    }

    void BeginEngineCluster()
    {
        TCluster* previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        undo.push_back([previousCluster] {
            TrackedDelete(g_Cluster);
            g_Cluster = previousCluster;
        });
        g_Cluster->AddMemoryManager(g_NameManager, TNameManager::ClusterKey);
        Install<TDxShaderManager>(g_ShaderManager);
        Install<TDxMeshManager>(g_MeshManager);
        Install<TRenderSceneManager>(g_RenderSceneManager);
        Install<TDxCameraManager>(g_CameraManager);
        Install<TDxViewportManager>(g_ViewportManager);
        Install<TDxTextureManager>(g_TextureManager);
    }

    // The managers let go of the cluster's records before they go.
    void Restore()
    {
        if (!undo.empty())
            g_Cluster->__ClearStaticArrays();
        for (auto step = undo.rbegin(); step != undo.rend(); ++step)
            (*step)();
        undo.clear();
    }

private:
    std::vector<std::function<void()>> undo;
};
