#pragma once
// Trigger scenes built in memory: root nodes placed by translations, a
// trigger manager of the test's own installed as the program's one, and a
// journal that geometries and scripts write their calls into, naming the
// actor and geometry they were handed.
#include "SceneFixture.h"
#include "engine/render/scene/ScriptObjectArgument.h"
#include "engine/render/triggers/TTriggerManager.h"
#include "engine/system/commands/TScript.h"

#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <vector>

class TTriggerJournal
{
public:
    void Add(const std::string& label, const void* actor, const void* geometry)
    {
        calls.push_back(label + " " + Name(actor) + " " + Name(geometry));
    }
    std::string Name(const void* object) const
    {
        const auto found = names.find(object);
        return found == names.end() ? "?" : found->second;
    }

    std::map<const void*, std::string> names;
    std::vector<std::string> calls;
};

// Geometries write their OnEnter and OnExit into the journal of the running
// test; they add no member, so they lie in the manager's array as plain
// geometries do.
class TRecordingGeometry : public TTriggerGeometry
{
public:
    void OnEnter(TTriggerActor* actor) override { journal->Add(Name() + ".OnEnter", actor, this); }
    void OnExit(TTriggerActor* actor) override { journal->Add(Name() + ".OnExit", actor, this); }

    std::string Name() const { return journal->Name(this); }

    static inline TTriggerJournal* journal = nullptr;
};

static_assert(sizeof(TRecordingGeometry) == sizeof(TTriggerGeometry), "the manager's array has the plain stride");

// A script of two object parameters that writes its label and the objects
// of its arguments into the journal.
class TRecordingScript : public TScript
{
public:
    TRecordingScript(TTriggerJournal& journal, std::string label) : journal(journal), label(std::move(label))
    {
        parameterCount = 2;
        parameters[0].type = ScriptObjectArgumentType;
        parameters[1].type = ScriptObjectArgumentType;
    }

    const TScriptRecord* GetRecord() const override { return &record; }
    int Prepare() override { return 0; }
    void Run(TVariableValue* result) override
    {
        (void)result;
        journal.Add(label, ReadScriptObjectArgument(parameters[0]), ReadScriptObjectArgument(parameters[1]));
    }

    TTriggerJournal& journal;
    std::string label;
    TScriptRecord record{0, TName()};
};

class TriggerTest : public SceneTest
{
protected:
    static constexpr size_t Capacity = 8;

    void SetUp() override
    {
        SceneTest::SetUp();
        previousTriggers = g_TriggerManager;
        triggers = TrackedNew<TTriggerManager>();
        g_TriggerManager = triggers;
        TRecordingGeometry::journal = &journal;
        geometries.reserve(Capacity);
        geometryLinks.reserve(Capacity);
        actors.reserve(Capacity);
    }
    void TearDown() override
    {
        TRecordingGeometry::journal = nullptr;
        TrackedDelete(triggers);
        g_TriggerManager = previousTriggers;
        SceneTest::TearDown();
    }

    // A root node at the point, told of its moves at once.
    TNode& MakeNode(const TVector& at)
    {
        TNode& node = nodes.emplace_back();
        node.flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
        node.SetLocalTransform(Translation(at.x, at.y, at.z), TName());
        return node;
    }

    // A sphere of the radius, or a box of the half size, on a node of its
    // own at the point; it is tested after the geometries added before it.
    TRecordingGeometry& AddGeometry(const std::string& name, int32_t shape, const TVector& at, float size)
    {
        TRecordingGeometry& geometry = geometries.emplace_back();
        geometry.shape = shape;
        // A sphere's radius is half the bounds' diagonal.
        const float half = shape == TTriggerGeometry::ShapeSphere ? size / std::sqrt(3.0f) : size;
        geometry.bounds.minimum = TVector(-half, -half, -half, 1.0f);
        geometry.bounds.maximum = TVector(half, half, half, 1.0f);
        geometry.bounds.Update();
        MakeNode(at).AddObject(&geometry);
        geometryLinks.push_back(TTriggerGeometryLink{&geometry});
        journal.names[&geometry] = name;
        triggers->SetArray(TTriggerGeometry::TypeId, geometries.data(), static_cast<int32_t>(geometries.size()));
        triggers->SetArray(TTriggerGeometryLink::TypeId, geometryLinks.data(), static_cast<int32_t>(geometryLinks.size()));
        return geometry;
    }

    // An actor resting at the point.
    TTriggerActor& AddActor(const std::string& name, int32_t index, const TVector& at)
    {
        TTriggerActor& actor = actors.emplace_back();
        actor.index = index;
        actor.position = at;
        MakeNode(at).AddObject(&actor);
        journal.names[&actor] = name;
        triggers->SetArray(TTriggerActor::TypeId, actors.data(), static_cast<int32_t>(actors.size()));
        return actor;
    }

    // Scripts named "<object>.enter" and "<object>.exit" on both ends.
    void GiveScripts(TTriggerActor& actor, TTriggerGeometry& geometry)
    {
        actor.pScriptOnEnter = &MakeScript(journal.Name(&actor) + ".enter");
        actor.pScriptOnExit = &MakeScript(journal.Name(&actor) + ".exit");
        geometry.pScriptOnEnter = &MakeScript(journal.Name(&geometry) + ".enter");
        geometry.pScriptOnExit = &MakeScript(journal.Name(&geometry) + ".exit");
    }
    TRecordingScript& MakeScript(const std::string& label) { return scripts.emplace_back(journal, label); }

    static void MoveTo(TNodeObject& object, const TVector& at)
    {
        object.pNode->SetLocalTransform(Translation(at.x, at.y, at.z), TName());
    }

    TTriggerManager* triggers = nullptr;
    TTriggerJournal journal;
    std::deque<TNode> nodes;
    std::deque<TRecordingScript> scripts;
    std::vector<TRecordingGeometry> geometries;
    std::vector<TTriggerGeometryLink> geometryLinks;
    std::vector<TTriggerActor> actors;

private:
    TTriggerManager* previousTriggers = nullptr;
};
