/*
 * Builds one class description, checks it and registers it. The checks compare each listed offset
 * and size with objectSize, and a failure aborts before the description is linked, so the list
 * holds only descriptions that passed. Registration appends to a static list, which the TCluster
 * constructor walks, and also calls g_Cluster directly when the registry already exists.
 */
#include "core/cluster/TClassDescription.h"

#include "core/cluster/TCluster.h"
#include "core/system/Abort.h"

#include <cstring>

TClassDescription::TClassDescription(const char* className, uint16_t typeId, int32_t objectSize,
                                     const void* prototype, uint16_t flag,
                                     std::initializer_list<TFieldDescription> fieldList, const TImageRules* rules)
    : typeId(typeId), objectSize(objectSize), prototype(prototype), flag(flag), rules(rules)
{
    // At most 47 characters are copied; the member starts zeroed, so its last byte remains the
    // terminator.
    strncpy(name, className ? className : "", sizeof(name) - 1);
    fields.SetCount(static_cast<int>(fieldList.size()));
    int index = 0;
    for (const TFieldDescription& field : fieldList)
        fields[index++] = field;

    // Loading writes the prototype words and every listed word into each
    // object, so they must lie inside it.
    constexpr int64_t word = sizeof(void*);
    if (typeId != NoArray && typeId >= MaxTypeIds)
        ABORT("TClassDescription::TClassDescription", "'%s': type id 0x%x is beyond the type table", name, typeId);
    // flag counts pointer-sized words: with 8-byte words, a flag of 2 needs a prototype and an
    // object of at least 16 bytes.
    if (objectSize <= 0 || flag * word > objectSize || (flag > 0 && !prototype))
        ABORT("TClassDescription::TClassDescription", "'%s': invalid size or prototype words", name);
    for (const TFieldDescription& field : fieldList)
    {
        const bool knownKind = field.kind == TFieldDescription::Pointer || field.kind == TFieldDescription::Embedded ||
                               field.kind == TFieldDescription::VirtualTable;
        // The last word must end inside the object: with 8-byte words and a 24-byte object, offset
        // 16 with count 1 ends at 24 and fits, while count 2 ends at 32 and aborts.
        if (!knownKind || field.offset < 0 || field.count < 1 || field.offset % word != 0 ||
            field.offset + field.count * word > objectSize || field.typeId < 0 || field.typeId >= MaxTypeIds ||
            (field.kind == TFieldDescription::VirtualTable && field.typeId == 0))
            ABORT("TClassDescription::TClassDescription", "'%s': field '%s' does not fit the object", name,
                  field.name);
    }
    if (rules)
    {
        for (const TRunTimeField& field : rules->runTime)
        {
            if (field.offset < 0 || field.size <= 0 || field.offset + int64_t(field.size) > objectSize)
                ABORT("TClassDescription::TClassDescription", "'%s': run-time field '%s' does not fit the object",
                      name, field.name);
        }
        // The array's pointer word must be one of the fields, so that saving
        // and relocation convert it.
        for (const TEmbeddedArray& array : rules->arrays)
        {
            // The pointer word follows two 32-bit integers, so an array at offset 16 needs a field
            // at offset 24 with the same element type and a count of 1.
            bool converted = false;
            for (const TFieldDescription& field : fieldList)
                converted = converted || (field.offset == array.offset + EmbeddedArrayPointer &&
                                          field.typeId == array.elementTypeId && field.count == 1);
            if (!converted || array.elementTypeId <= 0 || array.offset + EmbeddedArraySize > objectSize)
                ABORT("TClassDescription::TClassDescription", "'%s': embedded array '%s' has no pointer field",
                      name, array.name);
        }
    }

    // The list stores this object's address, so a description must stay where it was constructed.
    if (last)
        last->next = this;
    else
        first = this;
    last = this;
    if (g_Cluster)
        g_Cluster->AddClassDescription(this);
}
