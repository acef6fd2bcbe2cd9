#pragma once
// The vehicle manager tests' fixture: over the engine core, a fresh cluster
// registry and a vehicle manager installed as the program's. The content
// function builds two machines on nodes of their own: "skidder" (wheeled,
// with a body and a third auxiliary body that remember what they are given,
// two front lamps and a front flare) and "dozer" (tracked, without bodies).
#include "EngineCoreFixture.h"
#include "VehicleTestDynamics.h"
#include "core/cluster/TCluster.h"
#include "core/stream/TMemoryStream.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/scene/TLight.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/nodes/TNodeManager.h"
#include "qgame/effects/TLensFlare.h"
#include "qgame/savegame/TGameSaveContext.h"
#include "qgame/vehicles/TVehicleManager.h"
#include "tools/content/VehicleContent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// One printed line: text, position and colour.
struct TVehicleCanvasLine
{
    std::string text;
    float x;
    float y;
    TColor color;
    int alignment;
};

// Keeps the font and every line drawn.
class TVehicleTestCanvas : public TCanvasManager
{
public:
    void SetFont(TName name, float size) override
    {
        font = name.asChar();
        fontSize = size;
    }
    void DrawText(float x, float y, const TColor& color, const char* text, int alignment) override
    {
        lines.push_back({text, x, y, color, alignment});
    }

    std::string font;
    float fontSize = 0.0f;
    std::vector<TVehicleCanvasLine> lines;
};

class VehicleManagerTest : public EngineCoreTest
{
protected:
    enum NodeIndex
    {
        SkidderNode,
        DozerNode,
        BodyNode,
        AuxNode,
        Lamp0Node,
        Lamp1Node,
        FlareNode,
        NodeCount
    };

    void SetUp() override
    {
        PlatformTest::SetUp();
        InstallEngineCore(nullptr, {"Normal"});
        previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        previousManager = g_VehicleManager;
        manager = TrackedNew<TVehicleManager>();
        g_VehicleManager = manager;
        g_Cluster->__BuildTypeTable();

        for (TNode& node : nodes)
            node.flags &= ~TNode::FlagDeferred;
        body.pNode = &nodes[BodyNode];
        aux.pNode = &nodes[AuxNode];
        lamps[0].pNode = &nodes[Lamp0Node];
        lamps[1].pNode = &nodes[Lamp1Node];
        flare.pNode = &nodes[FlareNode];
        for (int i = Lamp0Node; i <= FlareNode; ++i)
            nodes[i].flags &= ~TNode::FlagEnabled;

        TVehicleSource skidder;
        skidder.name = "skidder";
        skidder.node = &nodes[SkidderNode];
        skidder.body = &body;
        skidder.auxBodies = {nullptr, nullptr, &aux};
        skidder.frontLights = {&lamps[0], &lamps[1]};
        skidder.frontFlares = {&flare};
        TVehicleSource dozer;
        dozer.name = "dozer";
        dozer.type = TVehicle::Tracked;
        dozer.node = &nodes[DozerNode];
        TContentError error;
        ASSERT_TRUE(BuildVehicles("level.txt", {skidder, dozer}, content, error)) << error.text;
    }
    void TearDown() override
    {
        g_Cluster->__Unload();
        if (nodeManager)
        {
            TrackedDelete(nodeManager);
            g_NodeManager = previousNodes;
        }
        manager->SetArray(TVehicle::TypeId, nullptr, 0);
        TrackedDelete(manager);
        g_VehicleManager = previousManager;
        TrackedDelete(g_Cluster);
        g_Cluster = previousCluster;
        RemoveEngineCore();
        PlatformTest::TearDown();
    }

    TVehicle& Skidder() { return *manager->GetVehicle(0); }
    TVehicle& Dozer() { return *manager->GetVehicle(1); }

    // The "vehicles" chunk of the manager as bytes.
    std::vector<uint8_t> SaveVehicles()
    {
        TMemoryStream stream;
        TGameSaveContext context(stream, 1, TGameSaveContext::SavedGamePatchLevel);
        EXPECT_EQ(context.RecurseSave(TGameChunk::Vehicles, *manager), 0) << LogText();
        return Bytes(stream);
    }
    // Reads a "vehicles" chunk into the manager: the context's answer.
    int LoadVehicles(std::vector<uint8_t> bytes)
    {
        TMemoryStream stream;
        stream.Open(bytes.data(), static_cast<int>(bytes.size()));
        TGameSaveContext context(stream, 0, TGameSaveContext::SavedGamePatchLevel);
        return context.RecurseLoad(TGameChunk::Vehicles, *manager);
    }
    static std::vector<uint8_t> Bytes(TMemoryStream& stream)
    {
        std::vector<uint8_t> bytes(stream.GetSize());
        if (!bytes.empty())
            std::memcpy(bytes.data(), stream.GetBuffer(0), bytes.size());
        return bytes;
    }
    bool LogHas(const std::string& text) const { return LogText().find(text) != std::string::npos; }

    std::vector<std::string> events;
    TVehicleTestBody body{events, "body"};
    TVehicleTestBody aux{events, "aux"};
    TNode nodes[NodeCount];
    TLight lamps[2];
    TLensFlare flare;
    TVehicleContent content;
    TVehicleManager* manager = nullptr;
    TVehicleManager* previousManager = nullptr;
    TCluster* previousCluster = nullptr;
    // Made by the tests that save a level's image.
    TNodeManager* nodeManager = nullptr;
    TNodeManager* previousNodes = nullptr;
};
