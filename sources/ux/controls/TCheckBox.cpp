/*
 * Keeps a checked flag and shows it by copying one of two stored styles over the control's own
 * transitions. Mouse clicks and click messages both end in Toggle, which flips the flag, applies
 * the style and then fires OnChanged. The firing flag is held during that event and stops a
 * handler's own toggle from firing it again. The class description lists the textures of both
 * styles, since they lie outside the common control fields.
 */
#include "ux/controls/TCheckBox.h"

#include "ux/forms/ControlDescription.h"

#include <cstddef>

namespace UX {

namespace {

// The own path of the field: with the class name it would pass the 47
// characters a field name holds.
#define UX_CHECK_BOX_STYLE_IMAGE(j, i)                                                                                 \
    TFieldDescription(TFieldDescription::Pointer, "aStyle[" #j "].aTransition[" #i "].Image.pTexture", \
                      offsetof(TCheckBox, aStyle) + (j) * sizeof(TTransitionStyle) +                                  \
                          offsetof(TTransitionStyle, aTransition) + (i) * sizeof(TTransition) +                       \
                          offsetof(TTransition, Image) + offsetof(TImage, pTexture),                                  \
                      ControlTextureTypeId)

// A style's click sound means nothing in a check box: the image's word
// never reaches it.
#define UX_CHECK_BOX_STYLE_SOUND(j)                                                                                    \
    TRunTimeField                                                                                                      \
    {                                                                                                                  \
        "UX::TCheckBox::aStyle[" #j "].pSoundOnClick",                                                                 \
            static_cast<int32_t>(offsetof(TCheckBox, aStyle) + (j) * sizeof(TTransitionStyle) +                        \
                                 offsetof(TTransitionStyle, pSoundOnClick)),                                          \
            static_cast<int32_t>(sizeof(void*))                                                                        \
    }

const TName& ClickMessage()
{
    static const TName name("$OnClick");
    return name;
}

} // namespace

TCheckBox::TCheckBox()
{
    Type = TName("TCheckBox");
}

int TCheckBox::_DrawContent()
{
    DrawText(ContentRect, Current, &Text);
    return 0;
}

int TCheckBox::_Refresh()
{
    // The style is the source and aTransition only its copy, so a change made directly to
    // aTransition is lost at the next refresh. A change of checked shows only after this has run.
    const TTransitionStyle& style = aStyle[checked ? 1 : 0];
    for (int i = 0; i < StateCount; ++i)
    {
        aTransition[i] = style.aTransition[i];
        aTransition[i].Image.SetTexture(style.aTransition[i].Image.pTexture);
    }
    return 0;
}

void TCheckBox::Toggle()
{
    checked = checked ? 0 : 1;
    // The style is applied before the event, so handlers find both the flag and the look already
    // changed.
    _Refresh();
    if (firing)
        return;
    // Suppose the box is unchecked and a handler calls Toggle again: checked goes 0, 1, 0, the
    // inner call returns at the test above, and the box ends unchecked after a single event. The
    // flag is cleared after Fire returns, so the box must still exist then.
    firing = 1;
    OnChanged.Fire(this, nullptr);
    firing = 0;
}

int TCheckBox::_OnClick(TMouse* mouse)
{
    // Clicks without the left release bit, or without a mouse record, leave the state alone.
    if (mouse && (mouse->buttons & TMouse::LeftReleased))
        Toggle();
    return 0;
}

int TCheckBox::_OnMessage(TControl* sender, const TName* message)
{
    (void)sender;
    // The message is dereferenced untested, so it must not be null; the sender plays no part.
    if (*message == ClickMessage())
        Toggle();
    return 0;
}

int TCheckBox::_CopyFrom(const TControl* source)
{
    // Text and styles are copied, but not the checked state or the handlers of OnChanged. A source
    // of another class changes nothing here.
    if (const auto* box = dynamic_cast<const TCheckBox*>(source))
    {
        Text = box->Text;
        aStyle[0] = box->aStyle[0];
        aStyle[1] = box->aStyle[1];
    }
    return 0;
}

void TCheckBox::_ClampLoaded(const char* className, int index)
{
    TControl::_ClampLoaded(className, index);
    // GetText would hold the length within its range anyway; here the stored value itself is put
    // right.
    ClampLoadedCount(Text.length, TCellValue::Capacity, className, index, "text length");
    // A guard left set in an image would silence the box for good.
    firing = 0;
}

void TCheckBox::ReleaseEvents()
{
    TControl::ReleaseEvents();
    OnChanged.Release();
}

TClassDescription& TCheckBox::Description()
{
    static const TCheckBox prototype;
    // The event and the two click sound pointers are listed as run-time fields, next to those
    // common to controls.
    static const TRunTimeField runTime[] = {UX_CONTROL_RUN_TIME(TCheckBox), UX_EVENT_FIELD(TCheckBox, OnChanged),
                                            UX_CHECK_BOX_STYLE_SOUND(0), UX_CHECK_BOX_STYLE_SOUND(1)};
    static const TImageRules rules{runTime, {}, &CheckControlPointers};
    // Twelve image entries: two styles with transitions 0 to 5 each. A larger number of states
    // would need further entries here.
    static TClassDescription description(
        "UX::TCheckBox", TypeId, sizeof(TCheckBox), &prototype, 1,
        {UX_CONTROL_FIELDS(TCheckBox), UX_CHECK_BOX_STYLE_IMAGE(0, 0), UX_CHECK_BOX_STYLE_IMAGE(0, 1),
         UX_CHECK_BOX_STYLE_IMAGE(0, 2), UX_CHECK_BOX_STYLE_IMAGE(0, 3), UX_CHECK_BOX_STYLE_IMAGE(0, 4),
         UX_CHECK_BOX_STYLE_IMAGE(0, 5), UX_CHECK_BOX_STYLE_IMAGE(1, 0), UX_CHECK_BOX_STYLE_IMAGE(1, 1),
         UX_CHECK_BOX_STYLE_IMAGE(1, 2), UX_CHECK_BOX_STYLE_IMAGE(1, 3), UX_CHECK_BOX_STYLE_IMAGE(1, 4),
         UX_CHECK_BOX_STYLE_IMAGE(1, 5)},
        &rules);
    return description;
}

} // namespace UX
