// TTutorialScreen: the tutorial window and the texts and pictures of its
// pages.
#include "game/frontend/TTutorialScreen.h"

#include "engine/render/materials/TTextureManager.h"
#include "game/frontend/HudParts.h"
#include "game/frontend/MenuParts.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUILabel.h"
#include "game/frontend/UIText.h"

#include <cstdio>
#include <iterator>

namespace {

using MenuParts::AlignCentre;
using MenuParts::AlignLeft;
using HudParts::SetPosition;
using HudParts::SetSize;

// The two pictures' place on a page.
constexpr float PictureLeft = 48.0f;
// With a height of 240 the first picture spans 250 to 490 and the second starts at 500, so the two
// stay 10 apart; a height above 250 would make them overlap.
constexpr float PictureTop[] = {250.0f, 500.0f};
constexpr float PictureWidth = 320.0f;
constexpr float PictureHeight = 240.0f;

void PlacePicture(TUIItem* picture, int index)
{
    SetPosition(picture, PictureLeft, PictureTop[index]);
    SetSize(picture, PictureWidth, PictureHeight);
}

} // namespace

// Several indexes share a name and therefore the same pages: 1 and 2 both give "Puller", 3 and 4
// "Lifter", 5 and 8 "Truck". The upper bound follows the table's length, so a name added at its
// end is accepted without another change.
TName GetTutorialMachineName(int machine)
{
    static const char* const names[] = {"Cutter", "Puller", "Puller", "Lifter", "Lifter",
                                         "Truck",  "Feller", "FPPlayer", "Truck"};
    return TName(machine >= 0 && machine < static_cast<int>(std::size(names)) ? names[machine] : "UNDEFINED");
}

// Builds the window once per item tree. ShowPage finds the children again by the names given here,
// so a name changed in one place must change in the other. The texts stay empty until ShowPage
// fills them.
void TTutorialScreen::Create(TUIItem* hud)
{
    TUIButton* tutorial = HudParts::CreatePicture(hud, "Tutorial Info", "tutorial.bg");
    tutorial->anchors.SetLeft(0.0f);
    tutorial->anchors.SetTop(200.0f);
    HudParts::SizeFromTexture(tutorial, 1.0f);
    TUILabel* tutorialTitle = TUILabel::Create(tutorial, "Tutorial Title", 0.0f, 0.0f, 0.0f, "",
                                               nullptr, AlignCentre, AlignLeft, 30.0f);
    tutorialTitle->fontName = TName("Fontin Bold Shadow 30");
    // A title too long for the window takes a second line above the text
    // rather than running past the window's edge.
    tutorialTitle->flags |= TUIItem::FlagWrap;
    // ShowPage later replaces only the top and left anchors, so the zero margins at the right and
    // bottom set here stay in force for the title.
    tutorialTitle->anchors.SetMargins(0.0f);
    TUILabel* tutorialText =
        TUILabel::Create(tutorial, "Tutorial Description", 0.0f, 0.0f, 0.0f, "",
                         nullptr, AlignCentre, AlignLeft, 17.0f);
    tutorialText->fontName = TName("Fontin 18");
    tutorialText->flags |= TUIItem::FlagWrap;
    tutorialText->anchors.SetMargins(0.0f);
    for (int i = 0; i < 2; ++i)
        PlacePicture(tutorial->CreateChild(i ? "Tutorial Pic 2" : "Tutorial Pic 1", "TUIButton"), i);
    // Hidden without a fade, so the empty window does not appear before the first page is asked
    // for.
    tutorial->Hide(TUIItem::AtOnce);
    pTutorialInfo = tutorial;
}

// Needs Create to have run on the current item tree. After a rebuild, calling it with the stored
// machine and page fills the new items again, and the texts are looked up anew on each call.
int TTutorialScreen::ShowPage(int machine, int page)
{
    if (!pTutorialInfo)
        return 1;
    // Stored before the test for page 0, so a closed window is remembered as closed too.
    this->machine = machine;
    this->page = page;
    if (page == 0)
    {
        pTutorialInfo->Hide(TUIItem::AtOnce);
        return 0;
    }
    TUIItem* title = pTutorialInfo->FindItem(TName("Tutorial Title"));
    TUIItem* description = pTutorialInfo->FindItem(TName("Tutorial Description"));
    TUIItem* pictures[2] = {pTutorialInfo->FindItem(TName("Tutorial Pic 1")),
                            pTutorialInfo->FindItem(TName("Tutorial Pic 2"))};
    // Both show their literal texts, not their own names as keys.
    for (TUIItem* label : {title, description})
        if (label)
            label->textMode &= ~TUILabel::TextModeKey;
    const char* name = GetTutorialMachineName(machine).asChar();
    char id[64];
    if (title)
    {
        // Machine 0, page 2 gives "TutorialTitle_Cutter_2". The longest key formed here, a
        // description of "UNDEFINED" with an eleven-character page number, takes 41 characters and
        // fits the buffer.
        snprintf(id, sizeof(id), "TutorialTitle_%s_%d", name, page);
        SetWideText(title, __GetPackText(TName(id)));
        title->anchors.SetTop(45.0f);
        title->anchors.SetLeft(-10.0f);
        title->textColor = GameMenuStyle::Black;
    }
    if (description)
    {
        snprintf(id, sizeof(id), "TutorialDescription_%s_%d", name, page);
        SetWideText(description, __GetPackText(TName(id)));
        description->anchors.SetLeft(48.0f);
        // Anchored at both sides, the text stretches with the window: in a window 400 wide it runs
        // from 48 to 352.
        description->anchors.SetRightFromRight(48.0f);
        description->anchors.SetTop(110.0f);
        description->anchors.SetBottomFromBottom(40.0f);
        description->textAlignment = AlignLeft;
        description->textColor = GameMenuStyle::Black;
    }
    for (int i = 0; i < 2; ++i)
    {
        // The cast gives null both for a picture that was not found and for an item of another
        // type, so either is passed over.
        auto* picture = dynamic_cast<TUIButton*>(pictures[i]);
        if (!picture)
            continue;
        // Pictures are counted from 1 in the texture names: machine 0, page 2 asks for
        // "Tutorial_Cutter_2_1" and "Tutorial_Cutter_2_2".
        snprintf(id, sizeof(id), "Tutorial_%s_%d_%d", name, page, i + 1);
        if (TTexture* texture = g_TextureManager ? g_TextureManager->FindTexture(TName(id)) : nullptr)
            picture->pTexture = texture;
        // TUIButton::Draw stretches the texture over the item's size, so the picture fills this
        // rectangle whatever the texture's own dimensions.
        PlacePicture(picture, i);
    }
    pTutorialInfo->Show(TUIItem::AtOnce);
    // The anchor setters above only store modes and values; the layout has to be updated for them
    // to move the items.
    pTutorialInfo->UpdateLayout();
    return 0;
}
