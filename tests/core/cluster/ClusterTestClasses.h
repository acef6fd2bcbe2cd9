#pragma once
// Small classes that live in cluster arrays in the tests, their descriptions
// and an array manager that owns one array of one of them.
#include "core/cluster/TClassDescription.h"
#include "core/cluster/TClusterManager.h"

#include <cstdint>
#include <functional>

enum TTestType : uint16_t
{
    TestNodeType = 18,
    TestLeafType = 20,
    TestHolderType = 21,
    TestPlainType = 22,
    TestTwinType = 23,
    // Named by a field, described nowhere.
    UndescribedType = 60,
};

class TTestLeaf;

// Typed, untyped and array pointer fields, and one to an undescribed type.
struct TTestNode
{
    TTestNode* pParent;
    void* pAny;
    TTestLeaf* pLeaves[2];
    void* pScript;
    int32_t value;
};

// A class with a virtual table: loaded objects get it from the prototype.
class TTestLeaf
{
public:
    virtual ~TTestLeaf() = default;
    virtual int Kind() const { return 20; }

    TTestNode* pOwner = nullptr;
    int32_t data = 0;
};

// An embedded object with its own virtual table.
struct TTestHolder
{
    int32_t tag;
    TTestLeaf leaf;
};

// No pointers at all.
struct TTestPlain
{
    int32_t a;
    float b;
};

// Two virtual tables at the start of every object.
class TTestFirst
{
public:
    virtual ~TTestFirst() = default;
    virtual int First() const { return 1; }
};
class TTestSecond
{
public:
    virtual ~TTestSecond() = default;
    virtual int Second() const { return 2; }
};
class TTestTwin : public TTestFirst, public TTestSecond
{
public:
    int First() const override { return 11; }
    int Second() const override { return 22; }
    int32_t value = 0;
};

extern TClassDescription g_TestNodeDescription;
extern TClassDescription g_TestLeafDescription;
extern TClassDescription g_TestHolderDescription;
extern TClassDescription g_TestPlainDescription;
extern TClassDescription g_TestTwinDescription;
// A template description: registered, without an array of its own.
extern TClassDescription g_TestTemplateDescription;

// Owns one array of T, the way a manager does: it hands it out and adopts
// loaded ones.
template <class T>
class TTestArrayManager : public TClusterManager
{
public:
    explicit TTestArrayManager(TClassDescription* description) : description(description) {}

    int GetArray(uint32_t typeId, void** array, int32_t* arrayCount, TClassDescription** arrayDescription) override
    {
        if (typeId != description->GetTypeId())
            return 1;
        *array = base;
        *arrayCount = count;
        *arrayDescription = description;
        return 0;
    }
    int SetArray(uint32_t typeId, void* data, int32_t dataCount) override
    {
        if (typeId != description->GetTypeId())
            return 1;
        base = static_cast<T*>(data);
        count = dataCount;
        ++setArrayCalls;
        if (onAdopt)
            onAdopt(base, count);
        return 0;
    }

    TClassDescription* description;
    T* base = nullptr;
    int32_t count = 0;
    int setArrayCalls = 0;
    // Looks at an adopted array as a manager's SetArray may.
    std::function<void(T*, int32_t)> onAdopt;
};
