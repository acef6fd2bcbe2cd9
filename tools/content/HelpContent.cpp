/*
 * Builds the help window's form and the list of help categories, and hands both to the running
 * program's managers. BuildHelpContent reads the categories, then MakeForm fills fixed arrays of
 * control records, wires them into one tree and lists the parts in an instance record. The records
 * refer to each other by pointer inside the tree and by type and array index in the instance
 * record, so the arrays keep their size and order once made. Textures are looked up by name along
 * the way and must exist beforehand; BuildHelpPictures makes those listed for the help.
 */
#include "tools/content/HelpContent.h"

#include "core/system/TName.h"
#include "engine/render/materials/TTextureManager.h"
#include "game/logic/TGameLogicManager.h"
#include "tools/content/ContentLines.h"
#include "tools/content/TextureContent.h"
#include "ux/manager/ControlManagers.h"
#include "ux/controls/TButton.h"
#include "ux/forms/TForm.h"
#include "ux/controls/TGridView.h"
#include "ux/controls/TLabel.h"
#include "ux/controls/TPictureBox.h"
#include "ux/manager/TUXManager.h"
#include "ux/controls/TVScroller.h"

#include <cstring>
#include <new>

namespace {

using UX::TControl;

// Records of one class made in zeroed storage, so that the bytes between
// their fields are the same at every build.
template <class T>
class TRecordArray
{
public:
    // The memory is cleared before the constructors run, so padding that they do not write stays
    // zero. The aligned form of operator new serves classes with a stricter alignment than the
    // default.
    explicit TRecordArray(int count) : count(count)
    {
        data = static_cast<T*>(::operator new(sizeof(T) * count, std::align_val_t(alignof(T))));
        std::memset(static_cast<void*>(data), 0, sizeof(T) * count);
        for (int i = 0; i < count; ++i)
            new (&data[i]) T();
    }
    // The storage came from the aligned operator new, so it must go back through the matching
    // aligned delete after the destructors have run.
    ~TRecordArray()
    {
        for (int i = 0; i < count; ++i)
            data[i].~T();
        ::operator delete(data, std::align_val_t(alignof(T)));
    }
    // A copy would destroy the records twice, and the controls' pointers to each other would still
    // lead into the first array.
    TRecordArray(const TRecordArray&) = delete;
    TRecordArray& operator=(const TRecordArray&) = delete;

    T& operator[](int i) { return data[i]; }
    T* Data() { return data; }
    int Count() const { return count; }

private:
    T* data = nullptr;
    int count = 0;
};

// The form's parts, counted.
constexpr int SlotCount = 4;
// The button and label counts are derived from this, and MakeForm creates one button and one label
// for each row.
constexpr int RowCount = 10;
// Buttons: close, scroller up, down, knob, then the rows.
constexpr int ButtonCount = 4 + RowCount;
// Labels: title, the slots', the rows'.
constexpr int LabelCount = 1 + SlotCount + RowCount;
// Picture boxes: the pages' area, the slots' panels and pictures.
constexpr int PictureCount = 1 + 2 * SlotCount;

constexpr float FormWidth = 1500.0f;
constexpr float FormHeight = 1000.0f;
constexpr float RowHeight = 70.0f;

const TColor TitleColour{0.91f, 0.82f, 0.63f, 1.0f};
const TColor TextColour{0.94f, 0.88f, 0.75f, 1.0f};
const TColor HoverColour{1.0f, 1.0f, 1.0f, 1.0f};

} // namespace

// All records of the form, owned by the content object because the managers are given pointers
// into these arrays. MakeForm addresses the elements by fixed index, so a count changed here needs
// its indices checked there.
struct THelpContent::TRecords
{
    TRecordArray<UX::TForm> forms{1};
    TRecordArray<UX::TButton> buttons{ButtonCount};
    TRecordArray<UX::TLabel> labels{LabelCount};
    TRecordArray<UX::TPictureBox> pictures{PictureCount};
    TRecordArray<UX::TGridView> grids{1};
    TRecordArray<UX::TVScroller> scrollers{1};
    // In MakeForm's order: text, button, row, title.
    TRecordArray<UX::TTransitionStyle> styles{4};
    TRecordArray<UX::TInstanceObject> instances{1};
};

THelpContent::THelpContent() = default;
THelpContent::~THelpContent() = default;

namespace {

// "category" and "page" lines into records; false with the first error.
bool ReadCategories(const std::string& path, std::vector<THelpCategory>& categories, TContentError& error)
{
    std::string text;
    if (!ReadContentFile(path, text, error))
        return false;
    // The file is read in order with the last category as the current one: each 'page' line
    // belongs to the nearest 'category' line above it. The first word is used without a test, so
    // Next must stop only at lines that have one.
    for (TContentLines lines(text); lines.Next();)
    {
        const std::vector<std::string>& words = lines.Words();
        if (words[0] == "category" && words.size() == 2)
        {
            THelpCategory category;
            category.name = TName(words[1].c_str(), 1);
            categories.push_back(category);
            continue;
        }
        // Also catches a 'category' line with the wrong number of words, which the test above lets
        // through.
        if (words[0] != "page" || words.size() != 3)
            return FailContent(error, path, lines.Number(), "a line is 'category TEXTID' or 'page TEXTID TEXTURE'");
        if (categories.empty())
            return FailContent(error, path, lines.Number(), "a page before the first category");
        // Valid for this line only: a later push_back may move the vector's elements.
        THelpCategory& category = categories.back();
        // Tested before the write, because pageCount is the next free index in the two fixed
        // arrays below.
        if (category.pageCount == THelpCategory::MaxPages)
            return FailContent(error, path, lines.Number(), "a category holds at most 4 pages");
        // The pointer itself is stored in the category, so all textures must be made before this
        // runs: the texture manager's array moves while it grows. A program without a texture
        // manager gets the same error as an unknown name.
        TTexture* texture = g_TextureManager ? g_TextureManager->FindTexture(TName(words[2].c_str())) : nullptr;
        if (!texture)
            return FailContent(error, path, lines.Number(), "unknown texture '" + words[2] + "'");
        // Text and texture of a page share one index, and the count goes up only once both are
        // stored.
        category.pageText[category.pageCount] = TName(words[1].c_str(), 1);
        category.pTexture[category.pageCount] = texture;
        ++category.pageCount;
    }
    if (categories.empty())
        return FailContent(error, path, 0, "no category");
    return true;
}

// A look of every state: the font, its size and colour, the alignment
// code; hovering brightens the text of a button style. Written field by
// field into the zeroed record.
void FillStyle(UX::TTransitionStyle& style, const char* id, const char* font, float size, const TColor& colour,
               int32_t align, bool hover)
{
    style.id = TName(id, 1);
    for (int s = 0; s < TControl::StateCount; ++s)
    {
        UX::TTransition& look = style.aTransition[s];
        look.font = TName(font, 1);
        look.fontSize = size;
        // The brighter colour applies to the hovered state alone, and only for a style that asks
        // for it; the other states keep the given colour.
        look.textColor = hover && s == TControl::StateHovered ? HoverColour : colour;
        look.textAlignment = align;
    }
}

// Copies the look into the control, state by state, and sets the base values from the normal
// state. The style must be filled first, as a later change to it does not reach controls already
// styled.
void ApplyStyle(TControl& control, const UX::TTransitionStyle& style)
{
    control.Style = style.id;
    for (int s = 0; s < TControl::StateCount; ++s)
        control.aTransition[s] = style.aTransition[s];
    control.Base.font = style.aTransition[TControl::StateNormal].font;
    control.Base.fontSize = style.aTransition[TControl::StateNormal].fontSize;
    control.Base.textColor = style.aTransition[TControl::StateNormal].textColor;
    control.Base.textAlignment = style.aTransition[TControl::StateNormal].textAlignment;
}

// The child placed at (x, y) in its parent's reference units, anchored to
// the parent's top left.
void Place(TControl& parent, TControl& child, float x, float y, float width, float height)
{
    parent.AddChild(&child);
    child.Anchors = TControl::AnchorLeft | TControl::AnchorTop;
    child.SetRect(x, y, width, height);
}

// The child filling its parent, with a left margin.
void Fill(TControl& parent, TControl& child, float left)
{
    parent.AddChild(&child);
    child.Anchors = TControl::AnchorLeft | TControl::AnchorTop | TControl::AnchorRight | TControl::AnchorBottom;
    child.SetRect(0.0f, 0.0f, 0.0f, 0.0f);
    child.AnchorMargins = TControl::TMargins{left, 0.0f, 0.0f, 0.0f};
}

void SetTextId(UX::TTextControl& control, const char* id)
{
    control.Text.textId = TName(id, 1);
    control.Text.length = 0;
}

// Elements 1 and 3 of the rectangle are its vertical bounds, so a range of 0 to 0.25 shows the top
// quarter of the texture. The defaults take the full height. The texture's existence is not tested
// here; MakeForm does that beforehand.
void SetBackground(TControl& control, const char* texture, float vMin = 0.0f, float vMax = 1.0f)
{
    control.BackgroundImage.SetTexture(g_TextureManager->FindTexture(TName(texture)));
    control.BackgroundImage.textureRect[1] = vMin;
    control.BackgroundImage.textureRect[3] = vMax;
}

// Hidden with everything below it.
void HideTree(TControl& control, bool root)
{
    // The root loses its own visible flag, the controls below it only the flag for their parent's
    // visibility. Their own flag stays as it was, so hiding the form does not lose which parts
    // were visible by themselves.
    if (root)
        control.Flags &= ~TControl::FlagVisible;
    else
        control.Flags &= ~TControl::FlagParentVisible;
    for (int i = 0; i < control.GetChildCount(); ++i)
        HideTree(*control.GetChild(i), false);
}

// A handle made from the class's type id and the record's position: buttons[3] gives index 3. The
// record must be an element of the given array, and the array must reach its manager in this same
// order for the index to hold.
template <class T>
TClusterHandle HandleOf(TRecordArray<T>& records, T& record)
{
    return TClusterHandle::Make(T::TypeId, static_cast<uint32_t>(&record - records.Data()));
}

// Can fail only in the texture check at the top, before a record is touched; from there on the
// form is built to its end. Relies on the caller having tested the texture manager.
bool MakeForm(const std::string& folder, THelpContent::TRecords& r, TContentError& error)
{
    // A texture used for the form below must be in this list, since the later look-ups do not test
    // their result.
    for (const char* texture : {"ui.window.big", "ui.darken", "ui.darken.80", "ui.grid.selection", "ui.arrow.up",
                                "ui.arrow.down", "ui.white"})
    {
        if (!g_TextureManager->FindTexture(TName(texture)))
            return FailContent(error, folder + "/ui/textures.txt", 0, std::string("no picture '") + texture + "'");
    }
    UX::TTransitionStyle& textStyle = r.styles[0];
    UX::TTransitionStyle& buttonStyle = r.styles[1];
    UX::TTransitionStyle& rowStyle = r.styles[2];
    UX::TTransitionStyle& titleStyle = r.styles[3];
    // Filled before the first ApplyStyle, which copies the values.
    FillStyle(textStyle, "HelpText", "Fontin 18", 18.0f, TextColour, 10, false);
    FillStyle(buttonStyle, "HelpButton", "Fontin Bold 20", 20.0f, TextColour, 1, true);
    FillStyle(rowStyle, "HelpRow", "Fontin 20", 20.0f, TextColour, 0, false);
    FillStyle(titleStyle, "HelpTitle", "Fontin Bold 30", 30.0f, TitleColour, 0, false);

    UX::TForm& form = r.forms[0];
    form.ScaleMode = TControl::ScaleReferenceHeight;
    form.Anchors = TControl::AnchorCentreHorizontal | TControl::AnchorCentreVertical;
    form.SetRect(0.0f, 0.0f, FormWidth, FormHeight);
    form.AnchorMargins = TControl::TMargins{0.5f, 0.5f, 0.0f, 0.0f};
    form.LayerIndex = 0;
    SetBackground(form, "ui.window.big");

    UX::TLabel& title = r.labels[0];
    Place(form, title, 40.0f, 24.0f, 900.0f, 60.0f);
    ApplyStyle(title, titleStyle);
    SetTextId(title, "HelpTitle");

    UX::TButton& close = r.buttons[0];
    // Starts at 1500 - 220 = 1280 and ends at 1460, which leaves 40 units on the right, the same
    // as the title has on the left.
    Place(form, close, FormWidth - 220.0f, 24.0f, 180.0f, 56.0f);
    ApplyStyle(close, buttonStyle);
    SetTextId(close, "HelpClose");
    SetBackground(close, "ui.darken.80");

    UX::TGridView& grid = r.grids[0];
    Place(form, grid, 40.0f, 100.0f, 300.0f, 860.0f);
    grid.RowHeight = RowHeight;
    grid.rowCount = RowCount;
    grid.SelectedBackground.SetTexture(g_TextureManager->FindTexture(TName("ui.grid.selection")));
    SetBackground(grid, "ui.darken");
    for (int i = 0; i < RowCount; ++i)
    {
        // The first four buttons are close, up, down and knob, so the rows use 4 to 13 of the 14.
        UX::TButton& row = r.buttons[4 + i];
        Fill(grid, row, 0.0f);
        row.RowIndex = i;
        ApplyStyle(row, rowStyle);
        grid.aDetail[i] = &row;
        // Label 0 is the title and 1 to 4 belong to the slots, so the rows' labels are 5 to 14.
        UX::TLabel& name = r.labels[1 + SlotCount + i];
        Fill(row, name, 16.0f);
        ApplyStyle(name, rowStyle);
        name.DataField = TName("lblHelpCategory", 1);
        // The label covers its row's button except for the left margin, so the mouse has to pass
        // through it to reach the button.
        name.Flags |= TControl::FlagMouseTransparent;
    }

    UX::TVScroller& scroller = r.scrollers[0];
    // The grid ends at 40 + 300 = 340, so the scroller follows after a gap of 4, with the grid's
    // top and height.
    Place(form, scroller, 344.0f, 100.0f, 32.0f, 860.0f);
    UX::TButton& up = r.buttons[1];
    UX::TButton& down = r.buttons[2];
    UX::TButton& knob = r.buttons[3];
    Place(scroller, up, 0.0f, 0.0f, 32.0f, 32.0f);
    // 828 + 32 = 860 puts the lower arrow at the scroller's bottom edge; the knob starts at 32,
    // right below the upper arrow.
    Place(scroller, down, 0.0f, 828.0f, 32.0f, 32.0f);
    Place(scroller, knob, 0.0f, 32.0f, 32.0f, 64.0f);
    SetBackground(up, "ui.arrow.up", 0.0f, 0.25f);
    SetBackground(down, "ui.arrow.down", 0.0f, 0.25f);
    SetBackground(knob, "ui.grid.selection");
    // The buttons are already the scroller's children; these pointers tell it which child plays
    // which part, and the grid in turn is told its scroller.
    scroller.pUp = &up;
    scroller.pDown = &down;
    scroller.pSlider = &knob;
    grid.pVScroller = &scroller;

    UX::TPictureBox& pages = r.pictures[0];
    Place(form, pages, 400.0f, 100.0f, 1060.0f, 860.0f);
    SetBackground(pages, "ui.darken");
    for (int i = 0; i < SlotCount; ++i)
    {
        // Box 0 is the pages' area, 1 to 4 are the panels and 5 to 8 the pictures inside them.
        UX::TPictureBox& panel = r.pictures[1 + i];
        // Two columns and two rows, 10 units apart and 10 from the edges. Slot 3 starts at (535,
        // 435) and ends at (1050, 850) in an area of 1060 x 860.
        Place(pages, panel, 10.0f + static_cast<float>(i % 2) * 525.0f, 10.0f + static_cast<float>(i / 2) * 425.0f,
              515.0f, 415.0f);
        SetBackground(panel, "ui.darken.80");
        UX::TPictureBox& picture = r.pictures[1 + SlotCount + i];
        Place(panel, picture, 77.0f, 12.0f, 360.0f, 270.0f);
        UX::TLabel& text = r.labels[1 + i];
        // The picture above ends at 12 + 270 = 282, so the text starts 10 units below it. Neither
        // gets any content here, only its place and, for the text, its style.
        Place(panel, text, 20.0f, 292.0f, 475.0f, 115.0f);
        ApplyStyle(text, textStyle);
    }
    // Has to follow the last Place and Fill, because it reaches only the children the tree has at
    // this moment.
    HideTree(form, true);

    // The references in the window's order; 2, 3 and 16-18 are parts it
    // does not drive.
    UX::TInstanceObject& record = r.instances[0];
    record.pInstance = nullptr;
    // The position in this list is what counts: 0 form, 1 close, 4-7 panels, 8-11 pictures, 12-15
    // texts, 19 grid. A new entry before the end would shift all that follow. The knob and the
    // rows are left out and are reached through the scroller and the grid.
    const TClusterHandle references[] = {
        HandleOf(r.forms, form),
        HandleOf(r.buttons, close),
        HandleOf(r.labels, title),
        HandleOf(r.pictures, pages),
        HandleOf(r.pictures, r.pictures[1]),
        HandleOf(r.pictures, r.pictures[2]),
        HandleOf(r.pictures, r.pictures[3]),
        HandleOf(r.pictures, r.pictures[4]),
        HandleOf(r.pictures, r.pictures[5]),
        HandleOf(r.pictures, r.pictures[6]),
        HandleOf(r.pictures, r.pictures[7]),
        HandleOf(r.pictures, r.pictures[8]),
        HandleOf(r.labels, r.labels[1]),
        HandleOf(r.labels, r.labels[2]),
        HandleOf(r.labels, r.labels[3]),
        HandleOf(r.labels, r.labels[4]),
        HandleOf(r.scrollers, scroller),
        HandleOf(r.buttons, up),
        HandleOf(r.buttons, down),
        HandleOf(r.grids, grid),
    };
    // Taken from the list itself, so it follows when entries are added; aReference must have room
    // for all of them, 20 at present.
    record.referenceCount = static_cast<int32_t>(std::size(references));
    for (int i = 0; i < record.referenceCount; ++i)
        record.aReference[i].handle = references[i];
    return true;
}

} // namespace

// Runs before BuildHelpContent, which looks up textures by name and fails on one that is not there
// yet.
bool BuildHelpPictures(const std::string& folder, RepositoryBuilder& repository, TContentError& error)
{
    return BuildPictureTextures(folder + "/ui/help-textures.txt", repository, error);
}

// Everything that can fail comes before the first SetArray, so an error leaves the managers as
// they were. The content object must stay alive while the managers refer to its arrays.
bool BuildHelpContent(const std::string& folder, THelpContent& content, TContentError& error)
{
    if (!g_TextureManager || !g_UXManager)
        return FailContent(error, folder, 0, "the program has no texture or UX manager");
    if (!ReadCategories(folder + "/ui/help.txt", content.categories, error))
        return false;
    // Made anew on each call, which releases the records of an earlier call on the same content.
    content.records = std::make_unique<THelpContent::TRecords>();
    THelpContent::TRecords& r = *content.records;
    if (!MakeForm(folder, r, error))
        return false;

    UX::TControlManagers& managers = UX::ControlManagers();
    // Each manager gets its whole array from element 0, which is what makes the indices in the
    // instance record's handles right. The controls go in before the instance record that names
    // them.
    managers.forms.SetArray(UX::TForm::TypeId, r.forms.Data(), r.forms.Count());
    managers.buttons.SetArray(UX::TButton::TypeId, r.buttons.Data(), r.buttons.Count());
    managers.labels.SetArray(UX::TLabel::TypeId, r.labels.Data(), r.labels.Count());
    managers.pictureBoxes.SetArray(UX::TPictureBox::TypeId, r.pictures.Data(), r.pictures.Count());
    managers.gridViews.SetArray(UX::TGridView::TypeId, r.grids.Data(), r.grids.Count());
    managers.scrollers.SetArray(UX::TVScroller::TypeId, r.scrollers.Data(), r.scrollers.Count());
    g_UXManager->SetArray(UX::TTransitionStyle::TypeId, r.styles.Data(), r.styles.Count());
    g_UXManager->SetArray(UX::TInstanceObject::TypeId, r.instances.Data(), r.instances.Count());
    // The manager wrote its instance's address into the record; the image
    // keeps none (every load writes it again), so that every build gives the
    // same bytes.
    r.instances[0].pInstance = nullptr;
    // A program without game logic (the front end's tool) keeps no
    // categories; the levels' images take them.
    if (g_GameLogicManager)
        g_GameLogicManager->SetArray(THelpCategory::TypeId, content.categories.data(),
                                     static_cast<int32_t>(content.categories.size()));
    return true;
}
