#pragma once
// UX::TObject: the root class of the UX framework. Its one virtual operation
// is the destructor, which releases nothing: records of cluster images are
// never destroyed one by one.

namespace UX {

class TObject
{
public:
    virtual ~TObject() = default;
};

} // namespace UX
