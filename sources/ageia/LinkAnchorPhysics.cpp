/*
 * Owns and registers the dynamics manager, and references the two other physics units so that the
 * linker keeps their self-registering objects.
 */
#include "ageia/LinkAnchorPhysics.h"

#include "ageia/TNxCollisionManager.h"
#include "ageia/TNxControllerManager.h"
#include "ageia/TNxDynamicsManager.h"
#include "engine/system/managers/TManagerManager.h"

namespace {

// The program's dynamics manager, registered as ("Dynamics", "Nx").
struct TDynamicsManagerInstance
{
    // Declared before registered, so the manager is constructed before its address is handed to
    // the registration.
    TNxDynamicsManager manager;
    int registered;
    TDynamicsManagerInstance()
        : registered(g_ManagerManager->RegisterManager("Dynamics", "Nx", &g_DynamicsManager, &manager))
    {
    }
    ~TDynamicsManagerInstance()
    {
        if (g_DynamicsManager == &manager)
            g_DynamicsManager = nullptr;
    }
};

TDynamicsManagerInstance s_DynamicsManager;

} // namespace

int __LinkAnchorPhysics()
{
    return __CollisionManagerLinkAnchor() + __ControllerManagerLinkAnchor() + s_DynamicsManager.registered;
}
