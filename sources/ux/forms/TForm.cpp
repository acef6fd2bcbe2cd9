/*
 * Ties a form to its layer, tracks the one active form, drags forms and moves the focus by tab.
 * Showing a form joins the layer and activates it; the focus hook then deactivates the previous
 * active form, brings this one to the front and records it in the shared pointer. A press starts a
 * drag that the update carries on until the mouse-up hook. The key bindings come back as named
 * messages, which are turned into tab searches.
 */
#include "ux/forms/TForm.h"

#include "ux/forms/ControlDescription.h"
#include "ux/forms/TLayer.h"
#include "ux/manager/TUXManager.h"

namespace UX {

namespace {

TForm* s_ActiveForm = nullptr;

void SetActiveForm(TForm* form)
{
    s_ActiveForm = form;
}

const TName& TabNext()
{
    static const TName name("TabNext");
    return name;
}

const TName& TabPrev()
{
    static const TName name("TabPrev");
    return name;
}

} // namespace

TForm::TForm()
{
    Type = TName("TForm");
    // Without this flag, routing does not give the form the capture on a press.
    Flags &= ~FlagCapturesMouse;
}

TForm* TForm::GetActive()
{
    return s_ActiveForm;
}

// Only drops the pointer: the form's flags stay and no focus hook runs.
void TForm::ForgetActive()
{
    s_ActiveForm = nullptr;
}

TLayer* TForm::GetLayer() const
{
    return g_UXManager ? g_UXManager->GetLayer(LayerIndex) : nullptr;
}

void TForm::JoinLayer()
{
    if (TLayer* layer = GetLayer())
        layer->AddForm(this);
}

int TForm::_Initialize()
{
    if (IsVisible())
        JoinLayer();
    return 0;
}

int TForm::_BindKeys()
{
    JoinLayer();
    AddBinding(TabNext(), TName("Tab"), TKeyBinding::ScopeTopForm);
    AddBinding(TabPrev(), TName("shift+Tab"), TKeyBinding::ScopeTopForm);
    return 0;
}

int TForm::_OnShow()
{
    // Joining comes before activation, because the focus hook brings the form to the front of its
    // layer.
    JoinLayer();
    Activate();
    return 0;
}

int TForm::_OnHide()
{
    Deactivate(0);
    if (TLayer* layer = GetLayer())
        layer->RemoveForm(this);
    return 0;
}

int TForm::_OnFocus()
{
    // The old form's lost-focus hook clears the shared pointer, so this form is recorded only
    // afterwards.
    if (s_ActiveForm && s_ActiveForm != this)
        s_ActiveForm->Deactivate(0);
    if (TLayer* layer = GetLayer())
        layer->BringToFront(this);
    SetActiveForm(this);
    return 0;
}

int TForm::_OnLostFocus()
{
    // Another form may be the active one by now, and its entry must stay.
    if (s_ActiveForm == this)
        SetActiveForm(nullptr);
    return 0;
}

int TForm::_OnMouseDown(TMouse* mouse)
{
    if (!(mouse->buttons & TMouse::LeftPressed))
        return 0;
    Activate();
    if (!(Options & OptionDraggable))
        return 0;
    dragging = 1;
    pressX = mouse->x;
    pressY = mouse->y;
    // A scale of 0 counts as 1, which keeps the divisions below defined.
    const float scaleX = Current.scaleX != 0.0f ? Current.scaleX : 1.0f;
    const float scaleY = Current.scaleY != 0.0f ? Current.scaleY : 1.0f;
    // The grab offset ties the press point to the form's position in reference units. With Rect.x
    // 200, scale 2 and a press at 250 it is 150. Moving the mouse to 270 gives 20 / 2 + 250 - 150
    // = 110 in _Update, 10 units on from the start at 100.
    grabX = mouse->x - Rect.x / scaleX;
    grabY = mouse->y - Rect.y / scaleY;
    return 0;
}

int TForm::_Update(TMouse* mouse, float frameTime, int changed)
{
    (void)frameTime, (void)changed;
    if (dragging)
    {
        // The form follows the mouse in reference units.
        const float scaleX = Current.scaleX != 0.0f ? Current.scaleX : 1.0f;
        const float scaleY = Current.scaleY != 0.0f ? Current.scaleY : 1.0f;
        SetPosition((mouse->x - pressX) / scaleX + pressX - grabX, (mouse->y - pressY) / scaleY + pressY - grabY);
        return 0;
    }
    // While the form is active and the focus lies outside it, or nowhere, the lowest tab index
    // from 0 up takes the focus.
    if ((Flags & FlagActive) && (Options & OptionFocusFirstTab) && g_UXManager &&
        !IsAncestorOf(g_UXManager->GetFocus()))
    {
        if (TControl* first = FindNextTab(-1))
            first->Focus();
    }
    return 0;
}

int TForm::_OnMouseUp(TMouse* mouse)
{
    (void)mouse;
    // Leaving the form with the button held also gets here through _MouseLeave, so that ends the
    // drag as well.
    dragging = 0;
    _Refresh();
    return 0;
}

int TForm::_OnMouseLeave(TMouse* mouse)
{
    (void)mouse;
    if ((Options & OptionDropFocusOnLeave) && g_UXManager && IsAncestorOf(g_UXManager->GetFocus()))
        g_UXManager->SetFocus(nullptr);
    return 0;
}

int TForm::_OnMessage(TControl* sender, const TName* message)
{
    (void)sender;
    TControl* focused = g_UXManager ? g_UXManager->GetFocus() : nullptr;
    TControl* target = nullptr;
    // With nothing focused, forward starts after -1 and finds the lowest index from 0 up, while
    // backward finds the highest below 1000.
    if (*message == TabNext())
        target = FindNextTab(focused ? focused->TabIndex : -1);
    else if (*message == TabPrev())
        target = FindPrevTab(focused ? focused->TabIndex : 1000);
    if (target)
        target->Focus();
    return 0;
}

TClassDescription& TForm::Description()
{
    // The description is handed the addresses of the prototype and the rules, so they are static
    // and outlive the call.
    static const TForm prototype;
    static const TRunTimeField runTime[] = {UX_CONTROL_RUN_TIME(TForm)};
    static const TImageRules rules{runTime, {}, &CheckControlPointers};
    static TClassDescription description("UX::TForm", TypeId, sizeof(TForm), &prototype, 1,
                                         {UX_CONTROL_FIELDS(TForm)}, &rules);
    return description;
}

} // namespace UX
