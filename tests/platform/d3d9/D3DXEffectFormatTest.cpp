/*
 * Checks the compiled effect format by writing a small effect and reading it back whole, cut short
 * and damaged. SmallEffect is the common source: Write turns it into the bytes that the tests then
 * alter and hand to Read. Whenever Read returns false it must also give a reason.
 */
#include "platform/d3d9/D3DXEffectFormat.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace D3DXEffectFormat;

namespace {

// The offsets in the damage test are counted from these names and records, so a change here can
// move them.
TEffect SmallEffect()
{
    TEffect effect;
    TParameter colour;
    colour.name = "Colour";
    colour.parameterClass = ClassVector;
    colour.columns = 4;
    colour.value.assign(16, 0);
    colour.annotations.push_back({"rid", AnnotationString, 0, 0.0f, "bark"});
    TParameter texture;
    texture.name = "Color0";
    texture.parameterClass = ClassObject;
    texture.type = TypeTexture;
    effect.parameters = {colour, texture};
    TPass pass;
    pass.name = "p0";
    pass.vertex = "void main() {}";
    pass.pixel = "void main() {}";
    pass.bindings.push_back({0, PixelFloat, 2, 1});
    pass.states.push_back({RenderState, 0, 7, 0});
    pass.states.push_back({TextureState, 1, 0, 1});
    effect.techniques.push_back({"defaultshader", {pass}});
    return effect;
}

std::string ReadError(const std::vector<uint8_t>& bytes)
{
    TEffect effect;
    std::string error;
    EXPECT_FALSE(Read(bytes.data(), bytes.size(), effect, error));
    return error;
}

// Copies the four bytes with memcpy because offsets such as 22 are not aligned for a uint32_t.
void Put(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) { std::memcpy(&bytes[offset], &value, 4); }

TEST(D3DXEffectFormatTest, WrittenEffectReadsBackEqual)
{
    const std::vector<uint8_t> bytes = Write(SmallEffect());
    TEffect effect;
    std::string error;
    ASSERT_TRUE(Read(bytes.data(), bytes.size(), effect, error)) << error;
    // Writing the effect again compares all that the format stores, without an equality operator
    // for the structures.
    EXPECT_EQ(Write(effect), bytes);
    EXPECT_EQ(effect.parameters[0].annotations[0].text, "bark");
    EXPECT_EQ(effect.techniques[0].passes[0].bindings[0].firstRegister, 2u);
}

TEST(D3DXEffectFormatTest, EveryTruncationIsRefused)
{
    const std::vector<uint8_t> bytes = Write(SmallEffect());
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        TEffect effect;
        std::string error;
        EXPECT_FALSE(Read(bytes.data(), size, effect, error)) << size;
        EXPECT_FALSE(error.empty()) << size;
    }
}

TEST(D3DXEffectFormatTest, DamagedFieldsAreRefusedWithTheirReason)
{
    const std::vector<uint8_t> good = Write(SmallEffect());
    // Offsets in the small effect: magic 0, version 4, parameter count 8,
    // first name length 12, the first parameter's class at 22.
    const size_t bindingOffset = good.size() - 2 * 16 - 4 - 16;
    // The binding is located from the end: behind its start lie its own 16 bytes, a count of 4 and
    // two states of 16 bytes each. The class stands at 22 because the name length at 12 takes 4
    // bytes and "Colour" 6.
    struct Case
    {
        size_t offset;
        uint32_t value;
        std::string error;
    };
    const Case cases[] = {
        {0, 0x46454651, "not a compiled effect: the magic is 0x46454651 (byte 4)"},
        {4, 2, "compiled effect version 2; this reader knows 1 (byte 8)"},
        {8, 0x7FFFFFFF, "2147483647 parameters do not fit in the data (byte 12)"},
        {12, 0xFFFFFFF0, "a text of 4294967280 bytes runs past the end (byte 16)"},
        {22, 9, "parameter 'Colour' has class 9 for type 3 (byte 46)"},
        {bindingOffset, 5, "pass 'p0' binds parameter 5 of 2 (byte " + std::to_string(bindingOffset + 16) + ")"},
        {bindingOffset + 8, 224, "pass 'p0' binds registers 224 to 225 of set 3"},
    };
    for (const Case& test : cases)
    {
        std::vector<uint8_t> bytes = good;
        Put(bytes, test.offset, test.value);
        const std::string error = ReadError(bytes);
        // Only the beginning is compared, so a case may leave off the byte position, as the last
        // one does.
        EXPECT_EQ(error.substr(0, test.error.size()), test.error) << test.offset;
    }
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_EQ(ReadError(longer), "bytes follow the last technique (byte " + std::to_string(good.size()) + ")");
}

} // namespace

namespace {

TEST(D3DXEffectFormatTest, EveryByteDamagedReadsOrIsRefusedSafely)
{
    const std::vector<uint8_t> good = Write(SmallEffect());
    // A changed letter in a name still gives a readable effect, so success is allowed here. What
    // counts is that Read returns for each damaged byte and explains its refusals.
    for (size_t offset = 0; offset < good.size(); ++offset)
        for (uint8_t value : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0xFF}})
        {
            std::vector<uint8_t> bytes = good;
            bytes[offset] = value;
            TEffect effect;
            std::string error;
            if (!Read(bytes.data(), bytes.size(), effect, error))
            {
                EXPECT_FALSE(error.empty()) << offset;
            }
        }
}

} // namespace
