/*
 * Checks how a list of vertex elements becomes a stride, a count and a text key. Names are
 * interned in the fixture's SetUp, then a test fills a TVertexFormat through Set or
 * SetPosTexCoordColor and reads its fields back. Set derives all three results anew from the
 * elements it is given, while the transform names stay as the caller left them and open the key.
 * Transforms must therefore be assigned before Set is called.
 */
#include "engine/render/meshes/TVertexFormat.h"
#include "engine/render/meshes/TPosTexColorVertex.h"

#include "FatalMatcher.h"
#include "RenderFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TVertexFormatTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        TVertexFormat::InternNames();
    }
};

TVertexElement Element(const char* elementName, int usage, int type, int usageIndex)
{
    return TVertexElement{TName(elementName), usage, type, usageIndex};
}

TEST_F(TVertexFormatTest, StridesSumTheTypeSizes)
{
    // dec3n (14) is three 10-bit components in one 32-bit word.
    const int sizes[] = {0, 4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 8};
    // The type is the index into sizes, which has 17 entries; a larger TypeCount would read past
    // its end. Type 0 is in the table but takes no bytes.
    for (int type = 0; type < TVertexFormat::TypeCount; ++type)
    {
        TVertexFormat format;
        const TVertexElement element = Element("e", 1, type, 0);
        // With a single element the stride is the size of its type and nothing else.
        TVertexFormat::Set(&format, 1, &element);
        EXPECT_EQ(format.stride, sizes[type]) << "type " << type;
    }
    // Types outside the table take no room, as in the back end's declaration.
    for (int type : {-1, 17, 255})
        EXPECT_EQ(TVertexFormat::TypeSize(type), 0) << "type " << type;
    TVertexFormat format;
    const TVertexElement elements[] = {Element("__Pos", 1, 3, 0), Element("odd", 2, 40, 0), Element("__Color", 11, 5, 0)};
    TVertexFormat::Set(&format, 3, elements);
    // 12 for the float3, 0 for the unknown type 40 and 4 for the colour. The unknown element adds
    // no bytes but still counts as one of the three.
    EXPECT_EQ(format.stride, 16);
    EXPECT_EQ(format.count, 3);
}

TEST_F(TVertexFormatTest, KeysNameTheTransformsAndEveryElement)
{
    const TVertexElement position = Element("__Pos", 1, 3, 0);
    // The index 0x1b needs both hex digits, so the key shows whether it is written in hexadecimal
    // and in lower case.
    const TVertexElement texture = Element("__TexCoord", 6, 2, 0x1b);
    struct Case
    {
        std::vector<TVertexElement> elements;
        int stride;
        const char* key;
    };
    // A key is the four transform names joined by dots, then a bar, then each element as its name,
    // a colon and two hex digits each for usage, type and usage index, closed by a bar. Usage 6,
    // type 2 and index 0x1b give 06021b. The three unset transforms leave only their dots.
    const Case cases[] = {
        {{}, 0, "_transform_normal...|"},
        {{position}, 12, "_transform_normal...|__Pos:010300|"},
        {{position, texture}, 20, "_transform_normal...|__Pos:010300|__TexCoord:06021b|"},
    };
    for (const Case& c : cases)
    {
        TVertexFormat format = TVertexFormat::GetDefault();
        TVertexFormat::Set(&format, static_cast<int>(c.elements.size()), c.elements.data());
        EXPECT_EQ(format.stride, c.stride);
        EXPECT_STREQ(format.key.asChar(), c.key);
    }
    // The loop filled copies, so the default must still have no elements.
    EXPECT_EQ(TVertexFormat::GetDefault().count, 0);
    EXPECT_EQ(TVertexFormat::GetDefault().aTransform[0], TName("_transform_normal"));

    // All four transform names, in order.
    TVertexFormat format;
    const char* names[] = {"_transform_instance", "_transform_blendshape", "_transform_softbind1",
                           "_transform_softbind4"};
    for (int i = 0; i < TVertexFormat::TransformCount; ++i)
        format.aTransform[i] = TName(names[i], 0);
    // No elements and a null pointer are valid input: the key is still rebuilt from the
    // transforms.
    TVertexFormat::Set(&format, 0, nullptr);
    EXPECT_STREQ(format.key.asChar(),
                 "_transform_instance._transform_blendshape._transform_softbind1._transform_softbind4|");
}

TEST_F(TVertexFormatTest, SetReplacesTheElements)
{
    TVertexFormat format;
    const TVertexElement three[] = {Element("a", 1, 4, 0), Element("b", 1, 4, 1), Element("c", 1, 4, 2)};
    TVertexFormat::Set(&format, 3, three);
    TVertexFormat::Set(&format, 1, three);
    EXPECT_EQ(format.count, 1);
    // The second call starts from zero: one element of 16 bytes, not 48 + 16 = 64.
    EXPECT_EQ(format.stride, 16);
}

TEST_F(TVertexFormatTest, MoreThanSixteenElementsAreFatal)
{
    std::vector<TVertexElement> elements(17, Element("e", 1, 1, 0));
    TVertexFormat format;
    // Sixteen is the largest count accepted: 16 elements of 4 bytes make 64.
    TVertexFormat::Set(&format, 16, elements.data());
    EXPECT_EQ(format.stride, 64);
    EXPECT_FATAL(TVertexFormat::Set(&format, 17, elements.data()), "TVertexFormat::Set", "count too big");
}

TEST_F(TVertexFormatTest, PosTexCoordColorDescribesTheTwentyFourByteVertex)
{
    TVertexFormat format;
    TVertexFormat::SetPosTexCoordColor(&format);
    EXPECT_EQ(format.stride, static_cast<int32_t>(sizeof(TPosTexColorVertex)));
    ASSERT_EQ(format.count, 3);
    // Position, texture coordinate and colour usages; float3, float2, colour.
    const TVertexElement expected[] = {Element("__Pos", 1, 3, 0), Element("__TexCoord", 6, 2, 0),
                                       Element("__Color", 11, 5, 0)};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(format.aElement[i].name, expected[i].name);
        EXPECT_EQ(format.aElement[i].usage, expected[i].usage);
        EXPECT_EQ(format.aElement[i].type, expected[i].type);
        EXPECT_EQ(format.aElement[i].usageIndex, 0);
    }
    // This format has no transform names, so only the three dots stand before the bar. Usage 11 is
    // written as 0b.
    EXPECT_STREQ(format.key.asChar(), "...|__Pos:010300|__TexCoord:060200|__Color:0b0500|");

    TPosTexColorVertex vertex;
    vertex.Set(TVector(1.0f, 2.0f, 3.0f), 0.25f, 0.75f, 0x80FF4020u);
    EXPECT_EQ(vertex.x, 1.0f);
    EXPECT_EQ(vertex.z, 3.0f);
    EXPECT_EQ(vertex.v, 0.75f);
    EXPECT_EQ(vertex.color, 0x80FF4020u);
}

} // namespace
