// What a cluster image may hold in a resource: its run-time fields start
// from their initial values, and its two link arrays hold matching pairs of
// links to resources of the same image.
#include "engine/system/resources/TResource.h"

#include "core/cluster/TClusterImage.h"

#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// Offsets and sizes are taken from the class itself, so moving a member keeps this table right. A
// new member that only has meaning while the program runs needs a row of its own.
const TRunTimeField ResourceRunTimeFields[] = {
    {"TResource::repository", offsetof(TResource, repository), sizeof(TResource::repository)},
    {"TResource::holdCount", offsetof(TResource, holdCount), sizeof(TResource::holdCount)},
    {"TResource::loadedDependencyCount", offsetof(TResource, loadedDependencyCount),
     sizeof(TResource::loadedDependencyCount)},
    {"TResource::listIndex", offsetof(TResource, listIndex), sizeof(TResource::listIndex)},
    {"TResource::state", offsetof(TResource, state), sizeof(TResource::state)},
};

const TEmbeddedArray LinkArrays[] = {
    {"TResource::dependencies", offsetof(TResource, dependencies), TResourceLink::TypeId},
    {"TResource::dependents", offsetof(TResource, dependents), TResourceLink::TypeId},
};

// One link array of a resource as the image holds it.
struct TImageLinks
{
    int32_t count = 0;
    const uint8_t* first = nullptr;
};

// The array is read as raw bytes because an image holds an encoded word where a running program
// holds a pointer. Target turns that word into an address inside the image.
TImageLinks ReadLinks(const TClusterImage& image, const uint8_t* resource, size_t arrayOffset)
{
    TImageLinks links;
    int64_t word;
    // The count is the second 32-bit integer of the embedded array, so one integer is stepped
    // over.
    memcpy(&links.count, resource + arrayOffset + sizeof(int32_t), sizeof(links.count));
    memcpy(&word, resource + arrayOffset + TClassDescription::EmbeddedArrayPointer, sizeof(word));
    // The word of an empty array is not resolved. A null first is therefore normal with no links,
    // and with a positive count it means the word could not be resolved.
    if (links.count > 0)
        links.first = image.Target(TResourceLink::TypeId, word);
    return links;
}

// Copying with memcpy asks for no alignment of the link. The resource comes back as its encoded
// word, not as a usable pointer.
void ReadLink(const uint8_t* link, uint16_t* backIndex, int64_t* word)
{
    memcpy(backIndex, link + offsetof(TResourceLink, backIndex), sizeof(*backIndex));
    memcpy(word, link + offsetof(TResourceLink, resource), sizeof(*word));
}

} // namespace

const TImageRules* TResource::ImageRules()
{
    // Built once, on the first call. The address of _CheckImage stored here also serves as a mark:
    // the check recognises a linked class as a resource by finding this same function in its
    // rules.
    static const TImageRules rules{ResourceRunTimeFields, LinkArrays, &TResource::_CheckImage};
    return &rules;
}

// Walks both link arrays of one element and looks up the opposite link of each entry. If
// dependencies[2] of A names B with back index 5, then dependents[5] of B must name A with back
// index 2. The first mismatch fills reason and returns 1; 0 means that every pair matched.
int TResource::_CheckImage(const TClusterImage& image, uint32_t typeId, int32_t element, char* reason, size_t size)
{
    // The image must hold an array of typeId, since the result is dereferenced at once.
    const TClusterImage::TArray& array = *image.FindArray(typeId);
    const int64_t selfOffset = static_cast<int64_t>(element) * array.description->GetObjectSize();
    const uint8_t* self = array.data + selfOffset;
    // The word that a link to this very element has to contain. Comparing encoded words spares
    // resolving the opposite link a second time.
    const int64_t selfWord = TClusterImage::EncodeWord(0, typeId, selfOffset);
    // The order matters twice: names uses the same index, and 1 - side selects the opposite array.
    constexpr size_t sides[2] = {offsetof(TResource, dependencies), offsetof(TResource, dependents)};
    const char* const names[2] = {"dependency", "dependent"};

    for (int side = 0; side < 2; ++side)
    {
        const TImageLinks links = ReadLinks(image, self, sides[side]);
        // A back index has 16 bits. 65535 links pass, with positions up to 65534, while 65536 are
        // refused.
        if (links.count > UINT16_MAX)
        {
            snprintf(reason, size, "%d %s links are more than a back index can name", links.count, names[side]);
            return 1;
        }
        if (links.count > 0 && !links.first)
        {
            snprintf(reason, size, "its %s links lie outside the image's link array", names[side]);
            return 1;
        }
        for (int k = 0; k < links.count; ++k)
        {
            uint16_t backIndex;
            int64_t word;
            ReadLink(links.first + static_cast<size_t>(k) * sizeof(TResourceLink), &backIndex, &word);
            uint32_t otherType = 0;
            // The class of the linked resource is not known beforehand, so its type comes back in
            // otherType instead of being demanded.
            const uint8_t* other = image.Target(0, word, &otherType);
            const TClassDescription* otherClass = other ? image.GetDescription(otherType) : nullptr;
            const TImageRules* otherRules = otherClass ? otherClass->GetRules() : nullptr;
            // This must be settled before the other side is read, because the offsets in sides
            // only apply to objects laid out as a TResource.
            if (!otherRules || otherRules->check != &TResource::_CheckImage)
            {
                snprintf(reason, size, "%s link #%d names no resource of the image (word 0x%" PRIx64 ")",
                         names[side], k, static_cast<uint64_t>(word));
                return 1;
            }
            const TImageLinks opposite = ReadLinks(image, other, sides[1 - side]);
            // Tested before the opposite link is read, as the back index is used to step into that
            // array. An empty other side refuses even back index 0.
            if (backIndex >= opposite.count)
            {
                snprintf(reason, size, "%s link #%d: back index %d lies past the other side's %d links", names[side],
                         k, backIndex, opposite.count);
                return 1;
            }
            uint16_t oppositeBack;
            int64_t oppositeWord;
            ReadLink(opposite.first + static_cast<size_t>(backIndex) * sizeof(TResourceLink), &oppositeBack,
                     &oppositeWord);
            // Both halves are needed. When A links to B twice, both opposite links carry A's word,
            // and only the back index tells which belongs to link k.
            if (oppositeWord != selfWord || oppositeBack != k)
            {
                snprintf(reason, size, "%s link #%d: the link at back index %d does not point back", names[side], k,
                         backIndex);
                return 1;
            }
        }
    }
    return 0;
}
