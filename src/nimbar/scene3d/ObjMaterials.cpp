// The MTL reader: material libraries appended to an ObjLoader's materials.
#include "nimbar/scene3d/ObjLoader.h"

#include "nimbar/core/Log.h"
#include "nimbar/core/StringHelpers.h"

#include <array>
#include <utility>

namespace {

constexpr const char* kMtlExtension = ".mtl"; // exactly: the case counts
// "newmtl" and one character: a shorter line names no material.
constexpr size_t kShortestNamingLine = 8;

using Material = ObjMaterial;

// Each table pairs a keyword with a pointer to the member it fills, so one branch of the reader
// serves a whole table. Keywords compare with case: "ka" matches nothing and its line is ignored.
constexpr std::array<std::pair<std::string_view, glm::vec3 Material::*>, 3> kColors = {
    {{"Ka", &Material::Ka}, {"Kd", &Material::Kd}, {"Ks", &Material::Ks}}};
constexpr std::array<std::pair<std::string_view, float Material::*>, 3> kScalars = {
    {{"Ns", &Material::Ns}, {"Ni", &Material::Ni}, {"d", &Material::d}}};
// Three spellings fill map_bump; when a material has several of them, the last line read stands.
constexpr std::array<std::pair<std::string_view, std::string Material::*>, 8> kMaps = {
    {{"map_Ka", &Material::map_Ka},
     {"map_Kd", &Material::map_Kd},
     {"map_Ks", &Material::map_Ks},
     {"map_Ns", &Material::map_Ns},
     {"map_d", &Material::map_d},
     {"map_Bump", &Material::map_bump},
     {"map_bump", &Material::map_bump},
     {"bump", &Material::map_bump}}};

template <class Table>
auto Find(const Table& table, std::string_view keyword) {
    for (const auto& [name, field] : table)
        if (name == keyword) return field;
    // A null member pointer, which tests false and lets the reader's else-if chain try the next
    // table.
    return decltype(table[0].second){};
}

// A colour line reads only with exactly three values.
void ReadColor(std::string_view arguments, glm::vec3& color) {
    // Adjacent spaces leave empty pieces: "1  0 0" splits into four, so the colour keeps its
    // earlier value. Tabs do not separate.
    const std::vector<std::string_view> pieces = ObjLoader::SplitAt(arguments, ' ');
    if (pieces.size() != 3) return;
    for (int i = 0; i < 3; ++i) color[i] = ObjLoader::ReadFloat(pieces[static_cast<size_t>(i)]);
}

} // namespace

bool ObjLoader::LoadMaterials(const std::string& path, const FileReader& read) {
    if (!EndsWith(path, kMtlExtension)) return false;
    const std::string_view bytes = read(path);
    if (bytes.empty()) return false;
    LoadMaterialText(bytes);
    return true;
}

void ObjLoader::LoadMaterialText(std::string_view bytes) {
    Material current;
    bool listening = false;
    size_t leftOut = 0;
    // Past the limit a material is only counted, so a huge library gives one log line at the end
    // instead of one per material.
    const auto keep = [&](Material&& material) {
        if (materials.size() < kMaxMaterials)
            materials.push_back(std::move(material));
        else
            ++leftOut;
    };
    ForEachLine(bytes, [&](std::string_view line) {
        const std::string_view keyword = LeadingKeyword(line);
        const std::string_view arguments = LineArguments(line);
        if (keyword == "newmtl") {
            // The exchange hands over the finished material and starts a blank one, so no value
            // carries over. Before the first "newmtl" nothing is handed over: values read until
            // then stay in `current` and belong to the first named material.
            if (listening) keep(std::exchange(current, Material{}));
            listening = true;
            // The line comes trimmed, so a bare "newmtl" has 6 characters and gives "none", while
            // "newmtl a" has 8 and gives "a".
            current.name = line.size() < kShortestNamingLine ? std::string("none") : std::string(arguments);
        } else if (const auto color = Find(kColors, keyword)) {
            ReadColor(arguments, current.*color);
        } else if (const auto scalar = Find(kScalars, keyword)) {
            current.*scalar = ReadFloat(arguments);
        } else if (keyword == "illum") {
            current.illum = ReadInt(arguments);
        } else if (const auto map = Find(kMaps, keyword)) {
            // The whole rest of the line is kept, inner blanks and any options included.
            current.*map = arguments;
        }
    });
    // The last material, also when no "newmtl" named one.
    keep(std::move(current));
    if (leftOut > 0)
        Log::Get().Print("[ObjLoader] %zu materials left out: a model keeps at most %zu\n", leftOut, kMaxMaterials);
}
