#pragma once
// TControllerManager: the manager "Controller", the store of the scene's
// controllers. The physics back end registers its implementation as
// ("Controller", "Nx").

#include "core/cluster/TClusterMethods.h"
#include "core/system/TName.h"
#include "engine/system/managers/TManager.h"

class TController;
class TNode;

class TControllerManager : public TManager, public TClusterMethods
{
public:
    virtual int GetControllerCount() = 0;
    // No bounds check.
    virtual TController* GetController(int index) = 0;
    // Called by static collision after it moved its shape.
    virtual void Refresh() = 0;
    // A new controller attached to the node.
    virtual TController* CreateController(TNode* node) = 0;
    // The first controller, in store order, on an enabled node of that name;
    // null when there is none.
    virtual TController* FindController(const TName* name) = 0;
};

// The program's "Controller" manager; null until an implementation registers.
extern TControllerManager* g_ControllerManager;
