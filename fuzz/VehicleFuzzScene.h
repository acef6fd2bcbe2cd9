#pragma once
// The two vehicles of a small level that the "vehicles" chunk target reads
// into and its seed writer writes from: "skidder" with a body, a third
// auxiliary body, a front lamp and a front flare; "dozer", tracked, without
// bodies. Installed as the program's vehicle manager's array; Reset puts
// every field, node and body back as the start left them, so that no run
// carries over into the next.

#include "PropTestDynamics.h"

#include "engine/render/scene/TLight.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/effects/TLensFlare.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <string>
#include <vector>

class TVehicleFuzzScene
{
public:
    TVehicleFuzzScene()
    {
        for (TNode* node : {&bodyNode, &auxNode, &lampNode, &flareNode})
            node->flags &= ~TNode::FlagDeferred;
        body.pNode = &bodyNode;
        aux.pNode = &auxNode;
        lamp.pNode = &lampNode;
        flare.pNode = &flareNode;
        Reset();
        if (g_VehicleManager)
            g_VehicleManager->SetArray(TVehicle::TypeId, vehicles, 2);
    }

    void Reset()
    {
        events.clear();
        for (TVehicle& vehicle : vehicles)
            vehicle = TVehicle();
        TVehicle& skidder = vehicles[0];
        skidder.name = TName("skidder");
        skidder.pBody = &body;
        skidder.aAuxBody[2].pBody = &aux;
        skidder.aFrontLightNode[0] = &lamp;
        skidder.frontLightCount = 1;
        skidder.aFrontLightLensFlare[0] = &flare;
        skidder.frontFlareCount = 1;
        TVehicle& dozer = vehicles[1];
        dozer.name = TName("dozer");
        dozer.vehicleType = TVehicle::Tracked;
        bodyNode.SetWorldTransform(TMatrix(1.0f), TName());
        auxNode.SetWorldTransform(TMatrix(1.0f), TName());
        lampNode.flags &= ~TNode::FlagEnabled;
        flareNode.flags &= ~TNode::FlagEnabled;
        if (g_VehicleManager)
            g_VehicleManager->SetActiveVehicle(-1);
    }

    std::vector<std::string> events;
    TPropTestBody body{events, "body"};
    TPropTestBody aux{events, "aux"};
    TNode bodyNode;
    TNode auxNode;
    TNode lampNode;
    TNode flareNode;
    TLight lamp;
    TLensFlare flare;
    TVehicle vehicles[2];
};
