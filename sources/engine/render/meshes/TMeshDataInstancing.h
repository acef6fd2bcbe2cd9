#pragma once
// TMeshDataInstancing: the instancing batch of one mesh data (cluster record
// type 41): instances queued during a frame and drawn in one call. Operations
// the implementation does not offer are fatal "unimplemented"; they are
// defined in the header, so the class has no key function.

#include "engine/renderinterfaces/Unimplemented.h"

#include <cstdint>

class TMatrix;
class TShader;

class TMeshDataInstancing
{
public:
    static constexpr uint16_t TypeId = 41;

    virtual ~TMeshDataInstancing() = default;

    virtual int GetMaxCount() { UNIMPLEMENTED("TMeshDataInstancing::GetMaxCount"); }
    virtual int GetCount() { UNIMPLEMENTED("TMeshDataInstancing::GetCount"); }
    virtual void SetEnabled(int /*flag*/) { UNIMPLEMENTED("TMeshDataInstancing::SetEnabled"); }
    virtual void Flush() { UNIMPLEMENTED("TMeshDataInstancing::Flush"); }
    // 0 queued, 1 instancing disabled.
    virtual int AddInstance(const TMatrix* /*world*/, TShader* /*shader*/, const float* /*color*/)
    {
        UNIMPLEMENTED("TMeshDataInstancing::AddInstance");
    }
};
