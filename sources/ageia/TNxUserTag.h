#pragma once
// The tagged user data of SDK actors and shapes: {kind, engine object}. The
// callbacks and queries go from an SDK object back to the engine object
// through it, checking the kind first.

#include <cstdint>

struct TNxUserTag
{
    static constexpr int32_t KindBody = 1;
    static constexpr int32_t KindGeometry = 2;
    static constexpr int32_t KindCollisionMesh = 3;

    int32_t kind = 0;
    void* object = nullptr;

    // The object of an SDK user-data word when it is a tag of that kind.
    template <class T>
    static T* Find(void* userData, int32_t wantedKind)
    {
        const TNxUserTag* tag = static_cast<const TNxUserTag*>(userData);
        return tag && tag->kind == wantedKind ? static_cast<T*>(tag->object) : nullptr;
    }
};
