/*
 * Turns OBJ text into flat arrays in one pass, choosing the work for a line by its first word. The
 * current material and the vertices read so far carry over between lines, so line order matters.
 * Results are appended to the mesh, and a failure stops the pass with the earlier additions still
 * in it.
 */
#include "tools/physxcook/TObjReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// strtof reports a range error through errno, which is therefore cleared first. It also accepts
// "inf" and "nan", which isfinite turns away; `*end` catches trailing characters, as in "1.5x".
bool ParseFloat(const std::string& word, float& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtof(word.c_str(), &end);
    return !word.empty() && *end == 0 && errno == 0 && std::isfinite(value);
}

// The corner's position index, as written (before resolving).
bool ParseCorner(const std::string& word, long& index)
{
    // "3/1/2" gives "3", and a word without a slash is kept whole; "/1" gives an empty string,
    // refused below.
    std::string number = word.substr(0, word.find('/'));
    char* end = nullptr;
    errno = 0;
    index = std::strtol(number.c_str(), &end, 10);
    return !number.empty() && *end == 0 && errno == 0;
}

uint16_t MaterialOf(const std::string& name)
{
    // Five digits are enough for 65535. "70000" passes here but becomes 0 below, and "000007" is
    // too long, so it is 0 too.
    if (name.empty() || name.size() > 5 || name.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    unsigned long value = std::strtoul(name.c_str(), nullptr, 10);
    return value <= 0xFFFF ? uint16_t(value) : 0;
}

}  // namespace

bool ReadObj(const std::string& text, TObjMesh& mesh, std::string& error, int& errorLine)
{
    std::istringstream lines(text);
    std::string line;
    uint16_t material = 0;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "v")
        {
            float xyz[3];
            std::string word;
            for (float& value : xyz)
                if (!(words >> word) || !ParseFloat(word, value))
                {
                    error = "a vertex needs three numbers";
                    errorLine = number;
                    return false;
                }
            mesh.positions.insert(mesh.positions.end(), xyz, xyz + 3);
        }
        else if (keyword == "f")
        {
            std::vector<uint32_t> corners;
            std::string word;
            long vertices = long(mesh.positions.size() / 3);
            while (words >> word)
            {
                long index;
                if (!ParseCorner(word, index))
                {
                    error = "bad face corner '" + word + "'";
                    errorLine = number;
                    return false;
                }
                // With 4 vertices read, both 4 and -1 resolve to 3. Only vertices above the face
                // count, so it cannot name a later one.
                long resolved = index < 0 ? vertices + index : index - 1;
                if (index == 0 || resolved < 0 || resolved >= vertices)
                {
                    error = "vertex index " + std::to_string(index) + " is out of range (" +
                            std::to_string(vertices) + " vertices)";
                    errorLine = number;
                    return false;
                }
                corners.push_back(uint32_t(resolved));
            }
            if (corners.size() < 3)
            {
                error = "a face needs three corners";
                errorLine = number;
                return false;
            }
            // Corners 0 to 4 give the triangles 0 1 2, 0 2 3 and 0 3 4.
            for (size_t i = 1; i + 1 < corners.size(); ++i)
            {
                mesh.indices.insert(mesh.indices.end(), {corners[0], corners[i], corners[i + 1]});
                // Pushed once a triangle, not once a face, to stay in step with the indices.
                mesh.materials.push_back(material);
            }
        }
        else if (keyword == "usemtl")
        {
            std::string name;
            words >> name;
            material = MaterialOf(name);
        }
    }
    // Vertices without a face end here too, even when only a hull is wanted.
    if (mesh.indices.empty())
    {
        error = "no triangle";
        errorLine = 0;
        return false;
    }
    return true;
}
