/*
 * Checks that the control pointers stored in a cluster image lead to controls, and builds the base
 * control's class description. CheckControlPointers serves two ends: it is the check named in a
 * class's rules, and its presence there is what marks the class as a control. A control class
 * whose rules name another check would therefore be rejected as a target.
 */
#include "ux/forms/ControlDescription.h"

#include "core/cluster/TClusterImage.h"

#include <cstdio>
#include <cstring>

namespace UX {

namespace {

// The pointer fields whose targets the framework uses as controls: every
// untyped one (parents, children, a layer's controls, a composite's parts)
// but the user object, which may point at anything.
bool HoldsControls(const TFieldDescription& field)
{
    return field.kind == TFieldDescription::Pointer && field.typeId == 0 &&
           std::strcmp(field.name, "UX::TControl::pUserObject") != 0;
}

bool IsControlClass(const TClassDescription* description)
{
    return description && description->GetRules() && description->GetRules()->check == &CheckControlPointers;
}

} // namespace

// Returns 0 when the element passes or the image has no array of its type. At the first wrong
// pointer it writes the reason and returns 1.
int CheckControlPointers(const TClusterImage& image, uint32_t typeId, int32_t element, char* reason, size_t size)
{
    const TClusterImage::TArray* array = image.FindArray(typeId);
    if (!array)
        return 0;
    const TClassDescription& description = *array->description;
    // The cast makes the offset a 64-bit product, so a large array can't overflow it.
    const uint8_t* object = array->data + static_cast<int64_t>(element) * description.GetObjectSize();
    for (int f = 0; f < description.GetFieldCount(); ++f)
    {
        const TFieldDescription& field = description.GetField(f);
        if (!HoldsControls(field))
            continue;
        for (int w = 0; w < field.count; ++w)
        {
            int64_t word = 0;
            // Copied bytewise, so the word needs no particular alignment in the image.
            std::memcpy(&word, object + field.offset + w * sizeof(int64_t), sizeof(word));
            uint32_t targetType = 0;
            // Words that Target doesn't resolve are passed over here.
            if (image.Target(0, word, &targetType) && !IsControlClass(image.GetDescription(targetType)))
            {
                std::snprintf(reason, size, "%s #%d names an object of class type %u, not a control", field.name, w,
                              targetType);
                return 1;
            }
        }
    }
    return 0;
}

TClassDescription& ControlDescription()
{
    static const TControl prototype;
    static const TRunTimeField runTime[] = {UX_CONTROL_RUN_TIME(TControl)};
    static const TImageRules rules{runTime, {}, &CheckControlPointers};
    static TClassDescription description("UX::TControl", TClassDescription::NoArray, sizeof(TControl), &prototype, 1,
                                         {UX_CONTROL_FIELDS(TControl)}, &rules);
    return description;
}

namespace {

// Binding this reference runs ControlDescription at static initialization, so the description is
// built even if nobody asks for it.
[[maybe_unused]] const TClassDescription& s_ControlDescription = ControlDescription();

} // namespace

} // namespace UX
