/*
 * Gives each prop test its own small world and puts the program's global managers back afterwards.
 * SetUp swaps the managers in, the test calls BuildProps to create the records and register them,
 * and Place and MoveCamera then shift nodes that BuildProps has made. The records sit in vectors
 * of the fixture and point at one another, so those vectors must keep their size while the
 * managers hold them. The fakes append labelled lines to the shared event list, which lets a test
 * check the order of calls across different objects.
 */
#pragma once
// The prop tests' fixture: over the imposter fixture, a prop manager of the
// test's own, a main camera at the origin looking down +z, and recording
// fakes of the particle visibility counter, scripts, prop listeners and
// proxies, all writing into one event list. BuildProps lays out one node
// per camera, prop, imposter and instance root in the node manager's array
// and hands the arrays to the manager as a cluster would.
#include "ImposterFixture.h"
#include "PropTestParticles.h"
#include "engine/particle/TParticleManager.h"
#include "engine/render/scene/ScriptObjectArgument.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/props/TPropManager.h"
#include "engine/system/commands/TScript.h"

#include <string>
#include <utility>
#include <vector>

// A script function with one object parameter; records its calls and the
// object it was given.
class TPropTestScript : public TScript
{
public:
    TPropTestScript(TEvents& events, const char* label) : events(events), label(label)
    {
        // The declared parameter type has to match what Run reads back with
        // ReadScriptObjectArgument.
        parameterCount = 1;
        parameters[0].type = ScriptObjectArgumentType;
    }
    const TScriptRecord* GetRecord() const override { return &record; }
    int Prepare() override
    {
        events.push_back(label + ".Prepare");
        return 0;
    }
    void Run(TVariableValue* result) override
    {
        (void)result;
        // The argument is taken from the parameter slot at the time of the call, so the caller
        // must have filled it before Run.
        lastObject = ReadScriptObjectArgument(parameters[0]);
        events.push_back(label + ".Run");
    }

    // Held by reference: the list must outlive the script, and several fakes can share it.
    TEvents& events;
    std::string label;
    // GetRecord hands out the address of this member, so it is valid only as long as the script
    // object.
    TScriptRecord record{0, TName()};
    void* lastObject = nullptr;
};

// Records that a callback came, not for which prop or instance. The label tells several listeners
// on one event list apart.
class TPropTestListener : public TPropMethods
{
public:
    TPropTestListener(TEvents& events, const char* label) : events(events), label(label) {}
    void OnPropActivate(TProp* prop, TPropData* instance) override
    {
        (void)prop, (void)instance;
        events.push_back(label + ".OnPropActivate");
    }
    void OnPropDeactivate(TProp* prop, TPropData* instance) override
    {
        (void)prop, (void)instance;
        events.push_back(label + ".OnPropDeactivate");
    }

    TEvents& events;
    std::string label;
};

// Writes one labelled line per callback and ignores the arguments, so a test sees the sequence of
// attach, activation, update and detach but not the instance concerned.
class TPropTestProxy : public TPropProxy
{
public:
    explicit TPropTestProxy(TEvents& events, std::string label = "Proxy") : events(events), label(std::move(label)) {}
    void OnInstanceAttach(TPropData*) override { events.push_back(label + ".OnInstanceAttach"); }
    void OnInstanceActive(TPropData*) override { events.push_back(label + ".OnInstanceActive"); }
    void OnInstanceDetach(TPropData*) override { events.push_back(label + ".OnInstanceDetach"); }
    void Update(float) override { events.push_back(label + ".Update"); }

    TEvents& events;
    std::string label;
};

// Base for tests that need props. Until BuildProps has run, the camera has no node from here and
// no prop arrays are registered, so a test calls it before Place, MoveCamera, Prop or Pool.
class PropTest : public ImposterTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the lines below already use what it provides, such as the
        // camera manager.
        ImposterTest::SetUp();
        Intern({"TProp", "TImposter"});
        // BuildProps points pools and imposters at data[0], so at least one data record has to be
        // loaded.
        LoadData(1);
        // The old pointer is kept so that TearDown can put it back; the same is done for the
        // particle manager.
        previousProps = g_PropManager;
        props = TrackedNew<TPropManager>();
        g_PropManager = props;
        previousParticles = g_ParticleManager;
        particles = std::make_unique<TPropTestParticles>(events);
        g_ParticleManager = particles.get();
        cameras->SetMainCamera(&camera);
    }
    void TearDown() override
    {
        // The imposter records die with the fixture, so each lets go of its render queue while the
        // managers still exist.
        for (TImposter& imposter : imposterRecords)
            imposter.SetRenderQueue(nullptr);
        cameras->SetMainCamera(nullptr);
        // The managers were given raw pointers into the fixture's vectors. Clearing the arrays
        // here keeps them from reaching those records once the vectors are gone.
        props->SetArray(TProp::TypeId, nullptr, 0);
        props->SetArray(TPropData::TypeId, nullptr, 0);
        props->SetArray(TPropDataPool::TypeId, nullptr, 0);
        nodeManager->SetArray(TNode::TypeId, nullptr, 0);
        g_ParticleManager = previousParticles;
        // The global is put back before the test's manager is deleted, so it does not point at
        // freed memory in between.
        g_PropManager = previousProps;
        TrackedDelete(props);
        ImposterTest::TearDown();
    }

    // propCount props of one pool with instanceCount instances, each prop
    // with an imposter unless withImposters is false; the camera node is
    // node 0. Props stand at z = 10 (moved with Place).
    void BuildProps(int propCount, int instanceCount, bool withImposters = true, int extraNodes = 0)
    {
        // Node 0 is the camera, prop i has node 1 + 2i and its imposter 2 + 2i, and each instance
        // then takes 1 + extraNodes in a row. Two props and three instances with one extra node
        // need 1 + 4 + 6 = 11 nodes, and instance 1 has its root at node 7. The imposter nodes are
        // laid out even without imposters, so the indices do not depend on that flag.
        nodes.assign(1 + 2 * propCount + instanceCount * (1 + extraNodes), TNode{});
        imposterRecords.assign(withImposters ? propCount : 0, TImposter{});
        propRecords.assign(propCount, TProp{});
        // Clearing first makes a second BuildProps start from fresh instances, and resize
        // constructs them in place instead of copying a prototype as assign would.
        instances.clear();
        instances.resize(instanceCount);
        pools.assign(1, TPropDataPool{});
        TPropDataPool& pool = pools[0];
        pool.pImposterData = withImposters ? &data[0] : nullptr;
        pool.bounds.AddPoint(TVector(-1.0f, -1.0f, -1.0f));
        pool.bounds.AddPoint(TVector(1.0f, 1.0f, 1.0f));
        // Update follows once both corners of the box are in.
        pool.bounds.Update();
        pool.instanceCount = instanceCount;
        for (int k = 0; k < instanceCount; ++k)
        {
            TPropData& instance = instances[k];
            instance.index = k;
            instance.pNode = &nodes[1 + 2 * propCount + k * (1 + extraNodes)];
            // Each instance root starts switched off, in keeping with an instance that is still on
            // the free list.
            instance.pNode->Enable(TNode::Off, TNode::Own);
            // The free list is filled backwards: three instances give 2, 1, 0, so taking entries
            // from the end yields instance 0 first.
            pool.aFree[k] = instanceCount - 1 - k;
        }
        pool.freeCount = instanceCount;
        for (int i = 0; i < propCount; ++i)
        {
            TProp& prop = propRecords[i];
            prop.pNode = &nodes[1 + 2 * i];
            prop.pPropDataPool = &pool;
            if (withImposters)
            {
                imposterRecords[i].pImposterData = &data[0];
                imposterRecords[i].pNode = &nodes[2 + 2 * i];
                prop.pImposter = &imposterRecords[i];
            }
            // Place goes by node index and moves both nodes, so it works for a prop without an
            // imposter too.
            Place(i, 10.0f);
        }
        // The arrays are handed over only when the records are filled in and linked. From here on
        // the vectors must not grow, since that would move the records under the managers and
        // under one another's pointers.
        nodeManager->SetArray(TNode::TypeId, nodes.data(), static_cast<int32_t>(nodes.size()));
        props->SetArray(TPropData::TypeId, instances.data(), instanceCount);
        props->SetArray(TPropDataPool::TypeId, pools.data(), 1);
        props->SetArray(TProp::TypeId, propRecords.data(), propCount);
        camera.pNode = &nodes[0];
        MoveCamera(0.0f, 0.0f, 0.0f);
    }
    // Moves the prop's node and its imposter's node together so the two never stand apart. The
    // depth comes before x in the arguments, and y stays 0.
    void Place(int prop, float z, float x = 0.0f)
    {
        nodes[1 + 2 * prop].SetLocalTransform(At(x, 0.0f, z), TName());
        nodes[2 + 2 * prop].SetLocalTransform(At(x, 0.0f, z), TName());
    }
    void MoveCamera(float x, float y, float z)
    {
        nodes[0].SetLocalTransform(At(x, y, z), TName());
        camera.projection = TCamera::Perspective(90.0f, 90.0f, 1.0f, 100000.0f);
        // The matrices are refreshed last, after both the node's transform and the projection have
        // been set; a test that moves node 0 directly has to do this itself.
        camera.UpdateMatrices();
    }
    TProp& Prop(int index) { return propRecords[index]; }
    TPropDataPool& Pool() { return pools[0]; }

    TEvents events;
    TPropManager* props = nullptr;
    std::unique_ptr<TPropTestParticles> particles;
    TCamera camera;
    // Other records hold the addresses of elements in these vectors. BuildProps refills them all
    // and sets the links anew, so a reference taken before a second call is stale.
    std::vector<TNode> nodes;
    std::vector<TImposter> imposterRecords;
    std::vector<TProp> propRecords;
    std::vector<TPropData> instances;
    std::vector<TPropDataPool> pools;

private:
    TPropManager* previousProps = nullptr;
    TParticleManager* previousParticles = nullptr;
};
