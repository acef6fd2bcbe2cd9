/*
 * Reads a vegetation description line by line into a TVegetationSource and stops at the first
 * error. Each line's words go into a TLine, which checks word counts and number ranges, and
 * ReadLine picks a branch by the first word. Names become indices as soon as they are read, so a
 * plant must stand above the records and patches that use it, and a record above its fields.
 * Checks that need the whole description wait until the last line is in.
 */
#include "tools/content/VegetationSource.h"

#include "qgame/vegetation/TPropDataRender.h"
#include "qgame/vegetation/TVegetationArea.h"
#include "qgame/vegetation/TVegetationBlock.h"
#include "tools/content/VegetationContent.h"

#include <cmath>
#include <cstdlib>

namespace {

// strtof stops at the first character it can't use, so "1.5x" leaves end on the 'x' and fails. An
// empty word would leave end on its terminator and look complete, hence the separate test.
// isfinite turns away "inf", "nan" and numbers too large for a float.
bool Number(const std::string& word, float& value)
{
    char* end = nullptr;
    value = std::strtof(word.c_str(), &end);
    return !word.empty() && *end == '\0' && std::isfinite(value);
}

// A number too large for 64 bits comes back as the nearest limit of the type, not as an error; the
// range test in Integer then refuses it. "1.5" fails at the dot.
bool Whole(const std::string& word, int64_t& value)
{
    char* end = nullptr;
    value = std::strtoll(word.c_str(), &end, 10);
    return !word.empty() && *end == '\0';
}

// Gives an index, or -1 when the name is unknown. Indices stay valid while later lines make the
// vector grow; pointers to its elements would not.
int Find(const std::vector<TVegetationPlantSource>& plants, const std::string& name)
{
    for (size_t i = 0; i < plants.size(); ++i)
        if (plants[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int Find(const std::vector<TVegetationRecordSource>& records, const std::string& name)
{
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// One line's reader: its words and where they came from.
class TLine
{
public:
    // Keeps references, so a reader is good only for the line it was made for.
    TLine(const std::string& path, int number, const std::vector<std::string>& words, TContentError& error)
        : path(path), number(number), words(words), error(error)
    {
    }
    // low and high count the keyword too, and the message takes it off again: Count(5, 5) reports
    // "takes 4 values". Call it before Real or Integer, which index the words without a test.
    bool Count(size_t low, size_t high)
    {
        if (words.size() >= low && words.size() <= high)
            return true;
        return FailContent(error, path, number, "'" + words[0] + "' takes " + std::to_string(low - 1) +
                                                    (low == high ? "" : " to " + std::to_string(high - 1)) + " values");
    }
    // Both bounds are allowed values. The number is stored before its range is tested, so after a
    // failure value may hold the refused one.
    bool Real(size_t index, float low, float high, float& value)
    {
        if (Number(words[index], value) && value >= low && value <= high)
            return true;
        return Bad(index);
    }
    // Works in 64 bits so that a seed above UINT32_MAX or below 0 is seen and refused before the
    // caller narrows it.
    bool Integer(size_t index, int64_t low, int64_t high, int64_t& value)
    {
        if (Whole(words[index], value) && value >= low && value <= high)
            return true;
        return Bad(index);
    }
    bool Bad(size_t index)
    {
        return FailContent(error, path, number, "bad value '" + words[index] + "' for '" + words[0] + "'");
    }
    bool Fail(const std::string& text) { return FailContent(error, path, number, text); }

    const std::string& path;
    const int number;
    const std::vector<std::string>& words;
    TContentError& error;
};

// Needs at least one word. A repeated single-value line, such as scale or areas, replaces the
// earlier one, while plant, record, patch and field lines add to their lists.
bool ReadLine(TLine& line, TVegetationSource& source)
{
    const std::vector<std::string>& words = line.words;
    const std::string& kind = words[0];
    if (kind == "texture")
    {
        source.textureLine = line.number;
        // The comma expression stores the name and yields true, and runs only once the count has
        // passed.
        return line.Count(2, 2) && (source.texture = words[1], true);
    }
    if (kind == "materials")
    {
        source.materialsLine = line.number;
        if (!line.Count(2, 1 + TVegetationBlock::MaxMaterials))
            return false;
        // A second materials line replaces the list; it doesn't extend it.
        source.materials.assign(words.begin() + 1, words.end());
        return true;
    }
    // The lower bound keeps the scale above 0, since the reach check at the end divides by it. The
    // scale also sets that reach: at 0.01 a field's distance from the origin plus its radius may
    // be at most 320 along x or z.
    if (kind == "scale")
        return line.Count(2, 2) && line.Real(1, 0.001f, 100.0f, source.scale);
    if (kind == "height")
        return line.Count(2, 2) && line.Real(1, -1e6f, 1e6f, source.height);
    if (kind == "vector1" || kind == "vector2")
    {
        float* vector = kind == "vector1" ? source.vector1 : source.vector2;
        if (!line.Count(5, 5))
            return false;
        for (size_t k = 0; k < 4; ++k)
            if (!line.Real(k + 1, -1e6f, 1e6f, vector[k]))
                return false;
        return true;
    }
    if (kind == "plant")
    {
        TVegetationPlantSource plant;
        plant.line = line.number;
        // The count comes first: || stops there on a short line, before words[3] and words[4] are
        // touched.
        if (!line.Count(5, 5) || !line.Real(3, 0.01f, 20.0f, plant.width) || !line.Real(4, 0.01f, 20.0f, plant.height))
            return false;
        // Find returns the first match, so a second plant of the same name could never be referred
        // to.
        if (Find(source.plants, words[1]) >= 0)
            return line.Fail("duplicate name '" + words[1] + "'");
        plant.name = words[1];
        plant.material = words[2];
        source.plants.push_back(plant);
        return true;
    }
    if (kind == "record")
    {
        TVegetationRecordSource record;
        record.line = line.number;
        // The 2 stands for the keyword and the record's name, so a record has between 1 and
        // MaxMeshes plants.
        if (!line.Count(3, 2 + TPropDataRender::MaxMeshes))
            return false;
        if (Find(source.records, words[1]) >= 0)
            return line.Fail("duplicate name '" + words[1] + "'");
        // Tested before the push: the 256th record is accepted and the 257th refused.
        if (source.records.size() >= 256)
            return line.Fail("more than 256 records");
        record.name = words[1];
        // A plant may be named more than once; each mention adds its index again.
        for (size_t k = 2; k < words.size(); ++k)
        {
            const int plant = Find(source.plants, words[k]);
            if (plant < 0)
                return line.Fail("unknown plant '" + words[k] + "'");
            record.plants.push_back(plant);
        }
        source.records.push_back(record);
        return true;
    }
    if (kind == "patch")
    {
        TVegetationPatchSource patch;
        patch.line = line.number;
        int64_t count = 0, seed = 0;
        if (!line.Count(4, 4) || !line.Integer(2, 1, TVegetationSource::MaxPatchPlants, count) ||
            !line.Integer(3, 0, UINT32_MAX, seed))
            return false;
        if (source.patches.size() >= static_cast<size_t>(TVegetationArea::MaxMeshes))
            return line.Fail("more than 4 patches");
        patch.plant = Find(source.plants, words[1]);
        if (patch.plant < 0)
            return line.Fail("unknown plant '" + words[1] + "'");
        patch.count = static_cast<int>(count);
        patch.seed = static_cast<uint32_t>(seed);
        source.patches.push_back(patch);
        return true;
    }
    if (kind == "areas")
    {
        int64_t count = 0;
        source.areasLine = line.number;
        // 0 areas is accepted, and then no patch is required.
        if (!line.Count(2, 2) || !line.Integer(1, 0, MaxVegetationAreas, count))
            return false;
        source.areaCount = static_cast<int>(count);
        return true;
    }
    if (kind == "field")
    {
        TVegetationFieldSource field;
        field.line = line.number;
        int64_t count = 0, seed = 0;
        // A radius of 0 is accepted. The record name is looked up only after the numbers pass, so
        // a line with both faults reports the number.
        if (!line.Count(7, 7) || !line.Real(2, -3000.0f, 3000.0f, field.x) || !line.Real(3, -3000.0f, 3000.0f, field.z) ||
            !line.Real(4, 0.0f, 1000.0f, field.radius) ||
            !line.Integer(5, 1, TVegetationSource::MaxFieldInstances, count) || !line.Integer(6, 0, UINT32_MAX, seed))
            return false;
        field.record = Find(source.records, words[1]);
        if (field.record < 0)
            return line.Fail("unknown record '" + words[1] + "'");
        field.count = static_cast<int>(count);
        field.seed = static_cast<uint32_t>(seed);
        source.fields.push_back(field);
        return true;
    }
    return line.Fail("unknown line '" + kind + "'");
}

} // namespace

// Fills source in place without clearing it, so pass a fresh one. After a failure it holds
// whatever was read before the bad line.
bool ReadVegetationSource(const std::string& path, TVegetationSource& source, TContentError& error)
{
    std::string text;
    if (!ReadContentFile(path, text, error))
        return false;
    for (TContentLines lines(text); lines.Next();)
    {
        TLine line(path, lines.Number(), lines.Words(), error);
        if (!ReadLine(line, source))
            return false;
    }
    // The texture is the only line that must be present; the other values keep their defaults and
    // the lists may stay empty.
    if (source.texture.empty())
        return FailContent(error, path, 0, "missing line 'texture'");
    // Checked here and not in ReadLine because the patches may follow the areas line.
    if (source.areaCount > 0 && source.patches.empty())
        return FailContent(error, path, source.areasLine, "areas need a patch");
    // Instances are packed as 16-bit multiples of the scale.
    for (const TVegetationFieldSource& field : source.fields)
        if ((std::fabs(field.x) + field.radius) / source.scale > 32000.0f ||
            (std::fabs(field.z) + field.radius) / source.scale > 32000.0f)
            return FailContent(error, path, field.line, "a field reaches beyond what the scale can pack");
    return true;
}
