// The help window over a form built in the test: every show binds the grid
// to the game logic's current categories (another level's array replaces a
// freed one) and selects the first; a category shows its pages in the
// slots, at most four, and hides the rest; the close button hides the form;
// the HUD's help icon shows the registered form.
#include "HudFixture.h"
#include "ux/UXFormsFixture.h"

#include "game/frontend/TUIHelpWindow.h"
#include "game/logic/TGameLogicManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using UX::TControl;

// Builds a whole form by hand, registers a help window for it through a reference record and
// stands in its own game logic for the global one. A test installs categories, opens the form by
// name and reads the result from the row labels, panels and pictures. The UX system and the logic
// are handed plain pointers to the record and the categories, so both must outlive their use
// there.
class HelpWindowTest : public UXFormsTest
{
protected:
    static constexpr int Rows = 3;

    void SetUp() override
    {
        UXFormsTest::SetUp();
        logic = TrackedNew<TGameLogicManager>();
        // The global logic is kept aside and put back in TearDown, so that later tests do not meet
        // a deleted one.
        previousLogic = g_GameLogicManager;
        g_GameLogicManager = logic;
        _MakeForm();
        help = std::make_unique<TUIHelpWindow>();
        // The window must be the first one registered, because the array set next holds a single
        // record, at index 0.
        ASSERT_EQ(help->GetIndex(), 0);
        ASSERT_EQ(ux->SetArray(UX::TInstanceObject::TypeId, record.get(), 1), 0);
        // Comes last: the form, the window and the record array have to be in place when the load
        // is announced.
        ux->OnClusterLoad();
    }
    void TearDown() override
    {
        world.Layer(0).RemoveForm(form);
        world.Layer(0).RemoveChild(form);
        ux->SetArray(UX::TInstanceObject::TypeId, nullptr, 0);
        // The categories were locals of the test body and are gone by now, so their array is taken
        // out of the logic before the logic itself is deleted.
        logic->SetArray(THelpCategory::TypeId, nullptr, 0);
        g_GameLogicManager = previousLogic;
        TrackedDelete(logic);
        help.reset();
        UXFormsTest::TearDown();
    }

    // count categories named from first, category i holding pages[i] pages.
    std::unique_ptr<THelpCategory[]> Categories(std::vector<int> pages, const char* prefix)
    {
        auto categories = std::make_unique<THelpCategory[]>(pages.size());
        for (size_t i = 0; i < pages.size(); ++i)
        {
            categories[i].name = TName((std::string(prefix) + std::to_string(i)).c_str());
            categories[i].pageCount = pages[i];
            // Texts and pictures are filled for all page places, also those beyond pageCount.
            // Slots can therefore be hidden only because of the count, not because a page is
            // empty.
            for (int p = 0; p < THelpCategory::MaxPages; ++p)
            {
                // The name holds the category and page index but not the prefix: page 1 of
                // category 1 is "Page11" in whichever level the array stands for.
                categories[i].pageText[p] = TName(("Page" + std::to_string(i) + std::to_string(p)).c_str());
                categories[i].pTexture[p] = &pictureTextures[p];
            }
        }
        logic->SetArray(THelpCategory::TypeId, categories.get(), static_cast<int32_t>(pages.size()));
        return categories;
    }
    void Open() { ux->ShowForm(TName("TUIHelpWindow")); }
    // The names the shown rows hold.
    std::vector<TName> RowNames() const
    {
        std::vector<TName> names;
        // Rows without a category are hidden and skipped, so two categories give two names
        // although the grid has three rows.
        for (int i = 0; i < Rows; ++i)
            if (rows[i].IsVisible())
                names.push_back(rowLabels[i].Text.textId);
        return names;
    }
    std::vector<bool> SlotsShown() const
    {
        std::vector<bool> shown;
        for (int i = 0; i < 4; ++i)
            shown.push_back(panels[i].IsVisible());
        return shown;
    }

    UX::TForm* form = nullptr;
    UX::TButton* close = nullptr;
    UX::TButton* rows = nullptr;
    UX::TLabel* rowLabels = nullptr;
    UX::TLabel* pageLabels = nullptr;
    UX::TPictureBox* panels = nullptr;
    UX::TPictureBox* pictures = nullptr;
    UX::TGridView* grid = nullptr;
    TTexture pictureTextures[4];
    std::unique_ptr<UX::TInstanceObject> record;
    std::unique_ptr<TUIHelpWindow> help;
    TGameLogicManager* logic = nullptr;

private:
    void _MakeForm()
    {
        form = classes.Make<UX::TForm>(1);
        // One array serves two purposes, because a handle names a control by type and index.
        // Button 0 closes and buttons 1 to 3 are rows; labels 0 to 3 belong to pages and 4 to 6 to
        // rows; picture boxes 0 to 3 are panels and 4 to 7 their pictures.
        UX::TButton* buttons = classes.Make<UX::TButton>(1 + Rows);
        close = &buttons[0];
        rows = &buttons[1];
        UX::TLabel* labels = classes.Make<UX::TLabel>(4 + Rows);
        pageLabels = labels;
        rowLabels = &labels[4];
        UX::TPictureBox* boxes = classes.Make<UX::TPictureBox>(8);
        panels = boxes;
        pictures = &boxes[4];
        grid = classes.Make<UX::TGridView>(1);

        world.Layer(0).AddForm(form);
        form->SetRect(0.0f, 0.0f, 1000.0f, 800.0f);
        form->AddChild(close);
        close->SetRect(900.0f, 0.0f, 100.0f, 40.0f);
        form->AddChild(grid);
        grid->SetRect(0.0f, 100.0f, 300.0f, 300.0f);
        grid->RowHeight = 100.0f;
        grid->rowCount = Rows;
        for (int i = 0; i < Rows; ++i)
        {
            // A row is linked three ways: as a child of the grid, by its own RowIndex and by its
            // place in aDetail. The index has to agree in all of them.
            grid->AddChild(&rows[i]);
            rows[i].RowIndex = i;
            grid->aDetail[i] = &rows[i];
            rows[i].AddChild(&rowLabels[i]);
            // Names the category field that the label shows. RowNames reads the result back from
            // the label's text id.
            rowLabels[i].DataField = TName("lblHelpCategory");
        }
        for (int i = 0; i < 4; ++i)
        {
            form->AddChild(&panels[i]);
            panels[i].SetRect(400.0f, 100.0f * i, 300.0f, 100.0f);
            panels[i].AddChild(&pictures[i]);
            panels[i].AddChild(&pageLabels[i]);
        }
        form->Layout(1);
        // The form starts hidden, so that a visible form in a test is the work of Open.
        form->Hide();

        record = std::make_unique<UX::TInstanceObject>();
        *record = UX::TInstanceObject{};
        record->referenceCount = TUIHelpWindow::ReferenceCount;
        // The index is the control's place in the array made for its type above. Changing the
        // order of those arrays means changing the indices used here.
        auto handle = [](uint16_t typeId, int index) { return TClusterHandle::Make(typeId, static_cast<uint32_t>(index)); };
        record->aReference[0].handle = handle(UX::TForm::TypeId, 0);
        record->aReference[1].handle = handle(UX::TButton::TypeId, 0);
        for (int i = 0; i < 4; ++i)
        {
            record->aReference[TUIHelpWindow::PanelReference + i].handle = handle(UX::TPictureBox::TypeId, i);
            // The pictures follow the four panels in the same array, hence 4 + i.
            record->aReference[TUIHelpWindow::PictureReference + i].handle = handle(UX::TPictureBox::TypeId, 4 + i);
            record->aReference[TUIHelpWindow::LabelReference + i].handle = handle(UX::TLabel::TypeId, i);
        }
        // The unused references name parts the window does not drive.
        for (int i : {2, 3, 16, 17, 18})
            record->aReference[i].handle = handle(UX::TLabel::TypeId, 4);
        record->aReference[TUIHelpWindow::GridReference].handle = handle(UX::TGridView::TypeId, 0);
    }

    TGameLogicManager* previousLogic = nullptr;
};

TEST_F(HelpWindowTest, OpeningListsTheCategoriesAndShowsTheFirstCategorysPages)
{
    auto categories = Categories({6, 2, 1}, "Category");
    Open();
    ASSERT_TRUE(form->IsVisible());
    EXPECT_EQ(RowNames(), (std::vector<TName>{TName("Category0"), TName("Category1"), TName("Category2")}));
    EXPECT_EQ(grid->GetSelectedIndex(), 0);
    // More than four pages show four.
    EXPECT_EQ(SlotsShown(), (std::vector<bool>{true, true, true, true}));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(pageLabels[i].Text.textId, TName(("Page0" + std::to_string(i)).c_str()));
        EXPECT_EQ(pageLabels[i].Text.length, 0);
        EXPECT_EQ(pictures[i].BackgroundImage.pTexture, &pictureTextures[i]);
    }

    // A category of two pages: slots 0 and 1, the others hidden.
    grid->SetSelectedIndex(1);
    EXPECT_EQ(SlotsShown(), (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(pageLabels[1].Text.textId, TName("Page11"));

    // Closed and opened again: the first category once more. Closing
    // drops the focus a row held.
    rows[1].Flags |= TControl::FlagFocusable;
    // The row takes the focus while the form is still open, which gives the closing something to
    // drop.
    ASSERT_EQ(rows[1].Focus(), 0);
    close->OnClick.Fire(close, nullptr);
    EXPECT_FALSE(form->IsVisible());
    EXPECT_EQ(ux->GetFocus(), nullptr);
    Open();
    // The selection was 1 when the form was closed, so the 0 comes from opening it again.
    EXPECT_EQ(grid->GetSelectedIndex(), 0);
    EXPECT_EQ(SlotsShown(), (std::vector<bool>{true, true, true, true}));
}

TEST_F(HelpWindowTest, AfterAnotherLevelsLoadTheWindowShowsThatLevelsCategories)
{
    auto first = Categories({1, 1, 1}, "First");
    Open();
    close->OnClick.Fire(close, nullptr);
    // The next level's image replaces the array; the old one is gone.
    auto second = Categories({2, 3}, "Second");
    // Freed only after the new array is installed and before the form opens. A window that kept
    // the old pointer would now read freed memory.
    first.reset();
    Open();
    EXPECT_EQ(RowNames(), (std::vector<TName>{TName("Second0"), TName("Second1")}));
    // This check tells the levels apart on the page side: the first category had one page before
    // and has two now. The text "Page00" below is the same in both.
    EXPECT_EQ(SlotsShown(), (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(pageLabels[0].Text.textId, TName("Page00"));
}

TEST_F(HelpWindowTest, WithoutCategoriesTheWindowOpensWithItsGridAndSlotsUntouched)
{
    // A mark that any write to the slot's label would replace. No categories are installed in this
    // test, so it has to survive the opening.
    pageLabels[0].Text.textId = TName("Untouched");
    Open();
    EXPECT_TRUE(form->IsVisible());
    EXPECT_EQ(grid->pDataSet, nullptr);
    EXPECT_EQ(pageLabels[0].Text.textId, TName("Untouched"));
    EXPECT_EQ(SlotsShown(), (std::vector<bool>{true, true, true, true}));
}

// The HUD's help icon with a registered window whose form is a plain
// control of the test's own.
class HelpIconTest : public HudTest
{
protected:
    // The record holds only the form's reference, since showing the form is all the icon has to
    // do. The form is made hidden and the load is announced last, when form, window and record all
    // exist.
    void SetUp() override
    {
        HudTest::SetUp();
        StartHud(0);
        world.Install();
        help = std::make_unique<TUIHelpWindow>();
        record = std::make_unique<UX::TInstanceObject>();
        *record = UX::TInstanceObject{};
        record->referenceCount = 1;
        record->aReference[0].handle = world.Handle(0);
        world.Form(0, 0, 10.0f, 10.0f, 100.0f, 100.0f).Hide();
        ASSERT_EQ(world.ux->SetArray(UX::TInstanceObject::TypeId, record.get(), 1), 0);
        world.ux->OnClusterLoad();
    }
    void TearDown() override
    {
        world.Layer(0).RemoveForm(&world.C(0));
        world.ux->SetArray(UX::TInstanceObject::TypeId, nullptr, 0);
        // The window goes before the world it was registered in, and the HUD after both, the
        // reverse of the order in SetUp.
        help.reset();
        world.Remove();
        HudTest::TearDown();
    }

    TUXWorld world;
    std::unique_ptr<TUIHelpWindow> help;
    std::unique_ptr<UX::TInstanceObject> record;
};

TEST_F(HelpIconTest, TheHelpIconShowsTheFormOfTheRegisteredHelpWindow)
{
    // Makes sure that the form is hidden beforehand, so that the click alone can account for its
    // showing.
    ASSERT_FALSE(world.C(0).IsVisible());
    int click = 1;
    Button("HelpIcon")->Click(&click);
    EXPECT_TRUE(world.C(0).IsVisible());
}

} // namespace
