// Counts from images and callers are bounded: children, bindings, a layer's
// controls and effects, the key-bound controls, the block's size and an
// instance record's references; handles that give no control are skipped; a
// cluster without layers counts as empty; the fader joins layer 1 once.
#include "ux/UXManagerFixture.h"
#include "core/stream/TMemoryStream.h"
#include "ux/forms/TInstance.h"

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using UX::TControl;

// Adds a counter of the error lines that contain a text. The tests compare it with exactly one, so
// a fault that is reported twice fails just as a silent one does.
class UXManagerFaultsTest : public UXManagerTest
{
protected:
    size_t ErrorsHolding(const std::string& text) const { return LogLinesAt(90, text).size(); }
};

// A count above its capacity is cut to the capacity and a negative one becomes zero: 600 children
// turn into 512, and -3 into 0. SetArray() corrects the records in place, so the test reads the
// results from its own arrays.
TEST_F(UXManagerFaultsTest, CountsOfLoadedRecordsAreHeldWithinTheirCapacities)
{
    world.C(0).childCount = 600;
    world.C(1).bindingCount = 17;
    world.C(2).childCount = -3;
    world.Layer(0).controlCount = 65;
    world.Layer(1).effectCount = 5;
    world.controlManager->SetArray(900, world.controls.data(), TUXWorld::ControlCount);
    world.layerManager->SetArray(UX::TLayer::TypeId, world.layers.data(), 2);

    EXPECT_EQ(world.C(0).childCount, 512);
    EXPECT_EQ(world.C(1).bindingCount, 16);
    EXPECT_EQ(world.C(2).childCount, 0);
    EXPECT_EQ(world.Layer(0).controlCount, 64);
    EXPECT_EQ(world.Layer(1).effectCount, 4);
    EXPECT_EQ(ErrorsHolding("child count 600 outside 0..512; the excess is ignored"), 1u);
    EXPECT_EQ(ErrorsHolding("binding count 17 outside 0..16"), 1u);
    EXPECT_EQ(ErrorsHolding("control count 65 outside 0..64"), 1u);
    EXPECT_EQ(ErrorsHolding("effect count 5 outside 0..4"), 1u);
    // The counts just corrected still cover entries that were never filled. They are set to zero
    // so that nothing afterwards walks those entries.
    for (TControl& control : world.controls)
        control.childCount = 0;
    world.Layer(0).controlCount = 0;
    world.Layer(1).effectCount = 0;
}

// The image of the layers saved, loaded in place, handed to `loaded` while
// it is in, then unloaded: the load's result.
template <typename TLoaded>
int SaveAndLoadLayers(TUXWorld& world, TLoaded loaded)
{
    TMemoryStream stream;
    // A failed save gives -1, which sets it apart from the load's own results of 0 and 1 that the
    // callers compare.
    if (g_Cluster->__SaveManagers(&stream, {world.layerManager.get(), world.ux}) != 0)
        return -1;
    const size_t size = static_cast<size_t>(stream.GetSize());
    // Rounds the size up to a multiple of 16, so 100 bytes become 112. The aligned allocation
    // wants a size that is a multiple of its alignment, so this rounding has to go along with
    // ArrayAlignment.
    void* image = std::aligned_alloc(TCluster::ArrayAlignment, (size + 15) / 16 * 16);
    stream.Seek(0, 0);
    stream.Read(image, static_cast<int>(size));
    const int result = g_Cluster->Load(image, size, 0);
    // The callback runs only after a successful load. The loaded records lie inside `image`, so
    // the unload must come before the free; after a refused load there is nothing to unload.
    if (result == 0)
    {
        loaded();
        g_Cluster->__Unload();
    }
    std::free(image);
    return result;
}

// For tests that only need the load's result and look at nothing while the image is in.
int SaveAndLoadLayers(TUXWorld& world)
{
    return SaveAndLoadLayers(world, [] {});
}

// A layer may be another layer's child, as a layer is a control, so the first load succeeds. The
// second puts a transition style in the same place; its class type, 178, is no control's, and the
// load is refused with 1.
TEST_F(UXManagerFaultsTest, AControlPointerToAnotherClassIsRefusedAtLoad)
{
    UX::TTransitionStyle style{};
    ASSERT_EQ(ux->SetArray(UX::TTransitionStyle::TypeId, &style, 1), 0);
    UX::TLayer& layer = world.Layer(0);
    layer.childCount = 1;
    layer.aChild[0] = &world.Layer(1);
    EXPECT_EQ(SaveAndLoadLayers(world), 0);

    // The first round trip replaced and then unloaded the managers' arrays. Both must be handed
    // over again, or the second save would not contain the test's records.
    world.layerManager->SetArray(UX::TLayer::TypeId, world.layers.data(), 2);
    ux->SetArray(UX::TTransitionStyle::TypeId, &style, 1);
    layer.aChild[0] = reinterpret_cast<TControl*>(&style);
    EXPECT_EQ(SaveAndLoadLayers(world), 1);
    EXPECT_EQ(LogLinesHolding("UX::TControl::aChild #0 names an object of class type 178, not a control").size(), 1u);
    // The style is a local object. The layer's pointer to it and the manager's array are dropped
    // before the test returns.
    layer.childCount = 0;
    layer.aChild[0] = nullptr;
    ux->SetArray(UX::TTransitionStyle::TypeId, nullptr, 0);
}

// The texture pointers of a control's own and computed looks are not
// relocated: whatever an image holds there, the loaded control has none, and
// its step and layout (which copy the own look's texture into the computed
// one) read no texture; the rest of the look stays as the image has it.
TEST_F(UXManagerFaultsTest, TheOwnAndComputedLooksOfALoadedControlHoldNoTexture)
{
    // No texture lies at this address, so any code that followed the pointer would be likely to
    // crash.
    const uintptr_t garbage = 0xeaeaeaeaeaeaeaeaull;
    UX::TLayer& layer = world.Layer(0);
    layer.Base.Image.pTexture = reinterpret_cast<TTexture*>(garbage);
    layer.Current.Image.pTexture = reinterpret_cast<TTexture*>(garbage);
    layer.Base.fontSize = 21.0f;
    UX::TTransition base{}, current{};
    // The looks are copied out here because the image is freed when the helper returns. A failed
    // ASSERT leaves only the lambda, so the unload and the free still take place.
    const int result = SaveAndLoadLayers(world, [&] {
        UX::TLayer* loaded = ux->GetLayer(0);
        ASSERT_NE(loaded, nullptr);
        // The layer must come from the loaded image; the test's own layer still holds the bad
        // pointers.
        ASSERT_NE(loaded, &layer);
        base = loaded->Base;
        current = loaded->Current;
        // Stepping and laying out follow the copies, so `current` holds the look as it was loaded,
        // before these calls recompute it.
        loaded->Step(0.0f);
        loaded->Layout(1);
        EXPECT_EQ(loaded->Current.Image.pTexture, nullptr);
    });
    // The bad pointers are cleared before the result is asserted, so they are gone even if the
    // load failed and the test stops there.
    layer.Base.Image.pTexture = nullptr;
    layer.Current.Image.pTexture = nullptr;
    world.layerManager->SetArray(UX::TLayer::TypeId, world.layers.data(), 2);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(base.Image.pTexture, nullptr);
    EXPECT_EQ(current.Image.pTexture, nullptr);
    // An unchanged font size shows that only the texture is cleared and not the whole look.
    EXPECT_EQ(base.fontSize, 21.0f);
}

// Each limit is filled exactly and then exceeded by one. The refused object must be left
// untouched, with a null pParent, and each refusal must be logged once.
TEST_F(UXManagerFaultsTest, TheSeventeenthBindingThe513thChildAndThe65thFormAreRefused)
{
    TControl& control = world.C(0);
    for (int i = 0; i < TControl::MaxBindings; ++i)
        EXPECT_EQ(control.AddBinding(TName("Go"), TName("Enter"), UX::TKeyBinding::ScopeAlways), 0);
    EXPECT_EQ(control.AddBinding(TName("Go"), TName("Enter"), UX::TKeyBinding::ScopeAlways), 1);
    EXPECT_EQ(control.GetBindingCount(), 16);

    // The vector gets its full size at once and never grows, because the control keeps pointers to
    // its elements.
    std::vector<TControl> children(TControl::MaxChildren + 1);
    for (TControl& child : children)
        control.AddChild(&child);
    EXPECT_EQ(control.GetChildCount(), 512);
    EXPECT_EQ(children.back().pParent, nullptr);

    UX::TLayer& layer = world.Layer(0);
    std::vector<TControl> forms(UX::TLayer::MaxControls + 1);
    for (TControl& form : forms)
        layer.AddForm(&form);
    EXPECT_EQ(layer.GetControlCount(), 64);
    // The 64th form, at index 63, is the last one accepted and so stays on top; the 65th must not
    // take its place.
    EXPECT_EQ(layer.GetTopControl(), &forms[63]);
    EXPECT_EQ(forms.back().pParent, nullptr);

    EXPECT_EQ(ErrorsHolding("UX::TControl::AddBinding(): error: a control holds 16 key bindings already"), 1u);
    EXPECT_EQ(ErrorsHolding("UX::TControl::AddChild(): error: a control holds 512 children already"), 1u);
    EXPECT_EQ(ErrorsHolding("UX::TLayer::AddForm(): error: a layer holds 64 controls already"), 1u);
    // The children and forms live in local vectors, so the control and the layer must let go of
    // them before the test ends. The forms are taken out twice, once as forms and once as children
    // of the layer.
    for (TControl& form : forms)
        layer.RemoveForm(&form);
    for (TControl& child : children)
        control.RemoveChild(&child);
    for (TControl& form : forms)
        layer.RemoveChild(&form);
}

TEST_F(UXManagerFaultsTest, TheKeyBoundBlockIsBoundedAndHandlesWithoutAControlAreSkipped)
{
    TControl& control = world.C(1);
    TEventJournal journal;
    journal.Watch(control, "control");
    control.AddBinding(TName("Go"), TName("Enter"), UX::TKeyBinding::ScopeAlways);

    // A block larger than the manager's, with a count past its capacity.
    std::vector<uint8_t> bytes(sizeof(UX::TKeyBoundBlock) + 64, 0xAB);
    // Whatever is not set below keeps the fill pattern, including the cached pointers. The kept
    // copy must have them all null, so they cannot simply be taken over from the caller's bytes.
    auto* block = reinterpret_cast<UX::TKeyBoundBlock*>(bytes.data());
    block->count = 200;
    for (UX::TControlReference& entry : block->aControl)
        entry.handle = TClusterHandle::Make(55, 0);
    // The first two entries are an index that gives no control and a null handle. Only entry 2
    // names a real control, so a dispatch that stopped at the first bad handle would never reach
    // it.
    block->aControl[0].handle = TClusterHandle::Make(900, 500);
    block->aControl[1].handle = TClusterHandle();
    block->aControl[2].handle = world.Handle(1);
    // Both the size and the count are out of bounds, yet the call succeeds: each is reported once
    // and cut down to what the manager can hold.
    ASSERT_EQ(ux->SetBlock(0, bytes.data(), static_cast<int32_t>(bytes.size())), 0);
    EXPECT_EQ(ErrorsHolding("TUXManager::SetBlock(): error: block of"), 1u);
    EXPECT_EQ(ErrorsHolding("200 key-bound controls, 128 taken"), 1u);

    const void* data = nullptr;
    int32_t size = 0;
    ASSERT_EQ(ux->GetBlock(0, &data, &size), 0);
    EXPECT_EQ(size, ux->GetDataSize());
    const auto* kept = static_cast<const UX::TKeyBoundBlock*>(data);
    EXPECT_EQ(kept->count, 128);
    for (const UX::TControlReference& entry : kept->aControl)
        EXPECT_EQ(entry.cached, nullptr);

    // With 128 entries kept, the key must arrive exactly once, through the one entry that
    // resolves.
    Frame(500.0f, 500.0f, 0.0f, 0.0f, {TInputBind::Parse("Enter")});
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"control:OnMessage Go"}));
}

// The record claims 600 references while the instance has room for one. Only the first handle may
// be taken; a second would be written past the instance's single member.
TEST_F(UXManagerFaultsTest, AnInstanceRecordsReferencesAreBoundedByWhatItsInstanceDeclares)
{
    struct TOneReference : UX::TInstance
    {
        TOneReference() : UX::TInstance(TName("One"), &reference, 1) {}
        TLazyReference reference;
    } instance;
    auto record = std::make_unique<UX::TInstanceObject>();
    *record = UX::TInstanceObject{};
    record->referenceCount = 600;
    record->aReference[0].handle = world.Handle(0);
    record->aReference[1].handle = world.Handle(1);
    ASSERT_EQ(ux->SetArray(UX::TInstanceObject::TypeId, record.get(), 1), 0);
    ux->OnClusterLoad();
    EXPECT_EQ(instance.reference.GetHandle(), world.Handle(0));
    EXPECT_EQ(ErrorsHolding("'One' record has 600 references, 1 taken"), 1u);
    // The manager must drop the record before the record and the local instance are destroyed.
    ux->SetArray(UX::TInstanceObject::TypeId, nullptr, 0);
}

// Goes through the manager's entry points with no layer at all: load, a frame with a button held,
// rendering, a device change and ShowForm(). They have no result to compare, so the check is that
// each one returns.
TEST_F(UXManagerFaultsTest, AClusterWithoutLayersCountsAsEmpty)
{
    world.layerManager->SetArray(UX::TLayer::TypeId, nullptr, 0);
    EXPECT_EQ(ux->GetLayer(0), nullptr);
    ux->OnClusterLoad();
    Frame(10.0f, 10.0f, 1.0f);
    ux->RenderManager();
    ux->OnDeviceChanged();
    ux->ShowForm(TName("Nothing"));

    // With a single layer the one at index 1 is still absent, and that is the layer the fader
    // joins on a load. Loading and running a frame must cope without it.
    world.layerManager->SetArray(UX::TLayer::TypeId, world.layers.data(), 1);
    EXPECT_NE(ux->GetLayer(0), nullptr);
    EXPECT_EQ(ux->GetLayer(1), nullptr);
    ux->OnClusterLoad();
    Frame(10.0f, 10.0f, 0.0f);
}

// Each load adds the fader to layer 1, so without a check for one already present six loads would
// exceed the layer's four effects. After a load the fader is idle with a duration of 1.
TEST_F(UXManagerFaultsTest, SixLoadsInARowLeaveOneFaderInLayerOne)
{
    for (int i = 0; i < 6; ++i)
        ux->OnClusterLoad();
    EXPECT_EQ(world.Layer(1).GetEffectCount(), 1);
    EXPECT_EQ(world.Layer(1).GetEffect(0), &ux->GetFader());
    EXPECT_EQ(world.Layer(0).GetEffectCount(), 0);
    EXPECT_EQ(ux->GetFader().GetKind(), UX::TFader::KindIdle);
    EXPECT_EQ(ux->GetFader().GetDuration(), 1.0f);
}

// Three triggers are tried in turn: a device change, a load, and a layer binding its keys. The
// screen width differs each time (800, 1024, 640), so a size left over from the step before cannot
// pass.
TEST_F(UXManagerFaultsTest, LoadsAndDeviceChangesFitTheLayersToTheScreen)
{
    world.device.width = 800;
    world.device.height = 600;
    ux->OnDeviceChanged();
    EXPECT_EQ(world.Layer(1).Base.offsets.w, 800.0f);
    EXPECT_EQ(world.Layer(0).Base.offsets.h, 600.0f);
    world.device.width = 1024;
    ux->OnClusterLoad();
    EXPECT_EQ(world.Layer(0).Base.offsets.w, 1024.0f);
    // A layer binds its keys by fitting itself.
    world.device.width = 640;
    world.Layer(1)._BindKeys();
    EXPECT_EQ(world.Layer(1).Base.offsets.w, 640.0f);
}

} // namespace
