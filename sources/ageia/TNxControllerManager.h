#pragma once
// TNxControllerManager: the controller store ("Controller", "Nx"). Its array
// refers to a loaded image's records after SetArray, or owns the records
// that CreateController appends.

#include "core/system/templates/DArray.h"
#include "engine/dynamics/TController.h"
#include "engine/dynamics/TControllerManager.h"

class TNxController : public TController
{
};

class TNxControllerManager : public TControllerManager
{
public:
    TNxControllerManager();
    ~TNxControllerManager() override;
    void UpdateManager(float dt) override { (void)dt; }

    int GetControllerCount() override { return controllers.Count(); }
    TController* GetController(int index) override { return controllers.Data() + index; }
    void Refresh() override {}
    TController* CreateController(TNode* node) override;
    TController* FindController(const TName* name) override;

    void BeginManager() override;
    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;

private:
    DArray<TNxController, 1> controllers;
};

// The registration result of ("Controller", "Nx"); referencing it keeps the
// store in the program.
int __ControllerManagerLinkAnchor();
