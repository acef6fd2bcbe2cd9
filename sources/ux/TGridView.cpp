/*
 * Gives the grid view its type name, its unbound rows, its checks after loading, its event release
 * and its class description. The description's prototype comes from the same constructor, so it
 * also carries the unbound row marks.
 */
#include "ux/TGridView.h"

#include "ux/ControlDescription.h"

namespace UX {

TGridView::TGridView()
{
    Type = TName("TGridView");
    // The member's own initialiser leaves zeros, but -1 is the mark of an unbound row.
    for (int32_t& binding : aRowBinding)
        binding = -1;
}

void TGridView::_ClampLoaded(const char* className, int index)
{
    TControl::_ClampLoaded(className, index);
    // The row controls and their bindings are arrays of 64 entries, so a loaded row count must not
    // exceed that.
    ClampLoadedCount(rowCount, MaxRows, className, index, "row count");
}

void TGridView::ReleaseEvents()
{
    TControl::ReleaseEvents();
    OnRowDataBind.Release();
    OnRowClick.Release();
    OnSelectionChanged.Release();
}

TClassDescription& TGridView::Description()
{
    static const TGridView prototype;
    // The data set pointer is listed here and not among the pointer fields below, since code sets
    // it and an image does not.
    static const TRunTimeField runTime[] = {
        UX_CONTROL_EVENTS(TGridView),
        {"UX::TGridView::pDataSet", static_cast<int32_t>(offsetof(TGridView, pDataSet)),
         static_cast<int32_t>(sizeof(void*))},
        {"UX::TGridView::savedBackground", static_cast<int32_t>(offsetof(TGridView, savedBackground)),
         static_cast<int32_t>(sizeof(TImage))},
        UX_EVENT_FIELD(TGridView, OnRowDataBind),
        UX_EVENT_FIELD(TGridView, OnRowClick),
        UX_EVENT_FIELD(TGridView, OnSelectionChanged),
    };
    static const TImageRules rules{runTime, {}, &CheckControlPointers};
    // One entry covers all 64 row control pointers. The background's texture pointer lies inside
    // an embedded image, so its offset is the image's offset plus the pointer's offset within it.
    static TClassDescription description(
        "UX::TGridView", TypeId, sizeof(TGridView), &prototype, 1,
        {UX_CONTROL_FIELDS(TGridView),
         TFieldDescription(TFieldDescription::Pointer, "UX::TGridView::aDetail", offsetof(TGridView, aDetail), 0,
                           MaxRows),
         UX_POINTER_FIELD(TGridView, pVScroller, 0),
         TFieldDescription(TFieldDescription::Pointer, "UX::TGridView::SelectedBackground.pTexture",
                           offsetof(TGridView, SelectedBackground) + offsetof(TImage, pTexture),
                           ControlTextureTypeId)},
        &rules);
    return description;
}

} // namespace UX
