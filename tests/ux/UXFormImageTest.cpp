// Forms in cluster images: a form with a button, a label and a textured
// picture saved with the cluster's writer and loaded again (pointers
// relocated, virtual tables from the prototypes, events empty), an
// instance rebound at every load, and an image without UX arrays.
#include "FixedClusterArray.h"
#include "UXFormsFixture.h"
#include "directx/render/materials/TDxTexture.h"
#include "ux/forms/TInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using UX::TControl;

// Registers itself as "TUIFormImage" and counts how often it is bound. Bases are built before
// members, so TInstance gets the address of references before that array is constructed.
class TFormImageInstance : public UX::TInstance
{
public:
    TFormImageInstance() : UX::TInstance(TName("TUIFormImage"), references, 4) {}
    void OnBound() override { ++bound; }

    // Holds as many entries as the 4 given to the base, and as the referenceCount of the record in
    // the reload test.
    TLazyReference references[4];
    int bound = 0;
};

// Builds the form tree in code before a test saves it. form, button, label and picture go on
// naming these source records after a load, so the loaded copies are fetched from the class
// managers.
class UXFormImageTest : public UXFormsTest
{
protected:
    void SetUp() override
    {
        UXFormsTest::SetUp();
        // Registered with the cluster but not in the list SaveImage writes, so the picture's
        // texture has to be found again outside the image.
        g_Cluster->AddManager(&textures, &TDxTexture::GetDescription());
        textures.records[0].name = TName("Bark");
        form = classes.Make<UX::TForm>(1);
        button = classes.Make<UX::TButton>(1);
        label = classes.Make<UX::TLabel>(1);
        picture = classes.Make<UX::TPictureBox>(1);
        world.Layer(0).AddForm(form);
        form->SetRect(100.0f, 100.0f, 400.0f, 300.0f);
        for (TControl* child : std::initializer_list<TControl*>{button, label, picture})
            form->AddChild(child);
        button->SetRect(10.0f, 10.0f, 100.0f, 40.0f);
        label->SetRect(10.0f, 60.0f, 100.0f, 40.0f);
        picture->SetRect(200.0f, 10.0f, 64.0f, 64.0f);
        button->Text = CellOf(u"OK");
        label->Text = CellOf(u"Hi");
        picture->aTransition[TControl::StateNormal].Image.SetTexture(&textures.records[0]);
        form->Layout(1);
    }
    void TearDown() override
    {
        // The image goes first. Then the source form is unlinked from the source layer, since the
        // base's TearDown removes the class records before world.Remove() goes over the layers
        // again.
        if (g_Cluster->IsLoaded())
            g_Cluster->__Unload();
        world.Layer(0).RemoveForm(form);
        world.Layer(0).RemoveChild(form);
        UXFormsTest::TearDown();
    }

    // Record 0 of the array the form manager holds now, which is the image's form after a load.
    // Ask again after a reload, as the address changes.
    UX::TForm* Loaded() { return classes.Manager<UX::TForm>().Get(0); }

    TFixedClusterArray<TDxTexture, 1> textures{TDxTexture::GetDescription()};
    UX::TForm* form = nullptr;
    UX::TButton* button = nullptr;
    UX::TLabel* label = nullptr;
    UX::TPictureBox* picture = nullptr;
    TEventJournal journal;
};

TEST_F(UXFormImageTest, ASavedFormLoadsWithItsPointersRelocatedAndItsClassesVirtualTables)
{
    journal.Watch(*button, "button");
    const std::vector<uint8_t> bytes = SaveImage();
    ASSERT_EQ(LoadImage(bytes), 0);

    UX::TForm* loaded = Loaded();
    ASSERT_NE(loaded, form);
    UX::TLayer* layer = world.layerManager->Get(0);
    EXPECT_NE(layer, &world.Layer(0));
    EXPECT_EQ(layer->GetControlCount(), 1);
    EXPECT_EQ(layer->GetControl(0), loaded);
    EXPECT_EQ(loaded->pParent, layer);
    ASSERT_EQ(loaded->GetChildCount(), 3);
    UX::TButton* loadedButton = classes.Manager<UX::TButton>().Get(0);
    UX::TLabel* loadedLabel = classes.Manager<UX::TLabel>().Get(0);
    UX::TPictureBox* loadedPicture = classes.Manager<UX::TPictureBox>().Get(0);
    EXPECT_EQ(loaded->GetChild(0), loadedButton);
    EXPECT_EQ(loaded->GetChild(1), loadedLabel);
    EXPECT_EQ(loaded->GetChild(2), loadedPicture);
    EXPECT_EQ(loadedButton->pParent, loaded);
    const TTexture* texture = loadedPicture->aTransition[TControl::StateNormal].Image.pTexture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->name, TName("Bark"));

    // The classes' own behaviour: virtual tables of the prototypes.
    EXPECT_NE(dynamic_cast<UX::TButton*>(loaded->GetChild(0)), nullptr);
    // The cast to TControl first makes this a run-time check; from TForm to TForm the compiler
    // would settle it without looking at the virtual table.
    EXPECT_NE(dynamic_cast<UX::TForm*>(static_cast<TControl*>(loaded)), nullptr);
    EXPECT_TRUE(loaded->IsForm());
    EXPECT_EQ(TextOf(loadedLabel->Text), u"Hi");
    EXPECT_EQ(TextOf(loadedButton->Text), u"OK");
    loadedButton->_BindKeys();
    EXPECT_EQ(loadedButton->GetBindingCount(), 2);
    // Events are the program's: the image's words never reach them.
    EXPECT_EQ(loadedButton->OnClick.count, 0);
    EXPECT_EQ(loadedButton->OnClick.aCallback[0], nullptr);
}

TEST_F(UXFormImageTest, AReloadRebindsTheInstanceAndRunsItsHookAgain)
{
    TFormImageInstance instance;
    auto record = std::make_unique<UX::TInstanceObject>();
    *record = UX::TInstanceObject{};
    // Four references, of which 0 and 1 get handles; 2 and 3 stay null and cause the two log lines
    // counted after a load.
    record->referenceCount = 4;
    record->aReference[0].handle = TClusterHandle::Make(UX::TForm::TypeId, 0);
    record->aReference[1].handle = TClusterHandle::Make(UX::TButton::TypeId, 0);
    ASSERT_EQ(ux->SetArray(UX::TInstanceObject::TypeId, record.get(), 1), 0);
    const std::vector<uint8_t> bytes = SaveImage();
    // The record was lent to the manager for the save alone. Taking it back leaves the image as
    // the one source the instance can be bound from.
    ux->SetArray(UX::TInstanceObject::TypeId, nullptr, 0);
    const std::string uninitialized = "UX::TInstance::Initialize(): error: uninitialized control";

    ASSERT_EQ(LoadImage(bytes), 0);
    UX::TForm* first = Loaded();
    EXPECT_EQ(instance.bound, 1);
    EXPECT_EQ(instance.references[0].Get(), first);
    EXPECT_EQ(instance.references[1].Get(), classes.Manager<UX::TButton>().Get(0));
    // Two null references: one line each.
    EXPECT_EQ(LogLinesAt(90, uninitialized).size(), 2u);

    ASSERT_EQ(LoadImage(bytes), 0);
    // LoadImage keeps earlier copies allocated until TearDown, so the second image can't land on
    // the first one's address and a new pointer does mean a new form.
    EXPECT_NE(Loaded(), first);
    EXPECT_EQ(instance.bound, 2);
    EXPECT_EQ(instance.references[0].Get(), Loaded());
    EXPECT_EQ(LogLinesAt(90, uninitialized).size(), 4u);

    ux->ShowForm(TName("TUIFormImage"));
    EXPECT_TRUE(Loaded()->IsVisible());
    // The instance is a local and is destroyed before TearDown runs, so the unload happens while
    // it still exists.
    g_Cluster->__Unload();
}

TEST_F(UXFormImageTest, AClusterWithoutUXArraysLeavesEveryManagerEmpty)
{
    TFormImageInstance instance;
    const std::vector<uint8_t> withForms = SaveImage();
    TMemoryStream stream;
    // Writes the plain control manager alone, so this image is a valid cluster with none of the UX
    // arrays.
    ASSERT_EQ(g_Cluster->__SaveManagers(&stream, {world.controlManager.get()}), 0);
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.GetSize()));
    stream.Seek(0, 0);
    stream.Read(bytes.data(), static_cast<int>(bytes.size()));
    // Hidden after the save, so that ShowForm reaching this source form would show up in the last
    // check.
    form->Hide();

    ASSERT_EQ(LoadImage(withForms), 0);
    ASSERT_EQ(classes.Manager<UX::TForm>().GetCount(), 1);
    ASSERT_EQ(LoadImage(bytes), 0);
    for (int i = 0; i < ux->GetControlManagerCount(); ++i)
    {
        TControlManager* manager = ux->GetControlManager(i);
        if (manager != world.controlManager.get())
        {
            EXPECT_EQ(manager->GetCount(), 0) << i;
        }
    }
    EXPECT_EQ(ux->GetLayer(0), nullptr);
    // SaveImage ran without an instance record in the UX manager, so the first load had nothing to
    // bind either.
    EXPECT_EQ(instance.bound, 0);
    ux->ShowForm(TName("TUIFormImage"));
    EXPECT_FALSE(form->IsVisible());
}

} // namespace
