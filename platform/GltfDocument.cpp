// Reading: the container and text checks, the parser and its file callbacks.
// The records are filled and checked in GltfDocumentRecords.cpp.
#include "platform/GltfDocument.h"

#include "platform/GltfDocumentSource.h"

#include <cstring>
#include <exception>

namespace platform {

namespace {

constexpr uint32_t kGlbMagic = 0x46546C67; // "glTF"
constexpr uint32_t kGlbVersion = 2;
constexpr uint32_t kChunkJson = 0x4E4F534A;
constexpr uint32_t kChunkBin = 0x004E4942;
// The file header holds magic, version and total length, four bytes each; a chunk header holds the
// chunk's length and then its type.
constexpr size_t kGlbHeader = 12;
constexpr size_t kChunkHeader = 8;

// Copied with memcpy because the address may be unaligned: a JSON chunk length that is no multiple
// of four shifts the header after it. The caller makes sure that four bytes exist.
uint32_t ReadU32(const uint8_t* at) {
    uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value; // GLB is little-endian, as every machine the engine runs on
}

bool IsGlb(const uint8_t* bytes, size_t size) { return size >= 4 && ReadU32(bytes) == kGlbMagic; }

// The parser trusts a BIN chunk that ends up to eight bytes past the data:
// the header and both chunks are checked here first. On success `json` and
// `jsonLength` name the JSON chunk.
bool CheckGlb(const uint8_t* bytes, size_t size, const char*& json, size_t& jsonLength, std::string& problem) {
    if (size < kGlbHeader + kChunkHeader) {
        problem = "GLB shorter than its headers";
        return false;
    }
    const uint32_t version = ReadU32(bytes + 4), length = ReadU32(bytes + 8);
    // A length of at least 20 keeps the subtractions below from wrapping round. Bytes after
    // `length` are tolerated and ignored by these checks.
    if (version != kGlbVersion || length > size || length < kGlbHeader + kChunkHeader) {
        problem = "GLB header names another version or a length past the data";
        return false;
    }
    const size_t jsonChunk = ReadU32(bytes + kGlbHeader);
    if (ReadU32(bytes + kGlbHeader + 4) != kChunkJson || jsonChunk == 0 ||
        jsonChunk > length - kGlbHeader - kChunkHeader) {
        problem = "GLB JSON chunk missing or longer than the data";
        return false;
    }
    // With a length of 100 and a JSON chunk of 60, binStart is 80. The 20 bytes left hold a chunk
    // header and at most 12 bytes of BIN data. When binStart equals the length there is no BIN
    // chunk, which is allowed.
    const size_t binStart = kGlbHeader + kChunkHeader + jsonChunk;
    if (binStart != length) {
        if (length - binStart < kChunkHeader || ReadU32(bytes + binStart + 4) != kChunkBin ||
            ReadU32(bytes + binStart) > length - binStart - kChunkHeader) {
            problem = "GLB BIN chunk longer than the data";
            return false;
        }
    }
    json = reinterpret_cast<const char*>(bytes + kGlbHeader + kChunkHeader);
    jsonLength = jsonChunk;
    return true;
}

// Images are decoded elsewhere: the parser is given a loader that keeps nothing.
bool KeepNoImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    return true;
}

// External files come from `read`, under the model's folder only.
struct FileAccess {
    std::string prefix; // "<folder>/", or "" for the top
    const GltfDocument::FileReader* read;

    bool Under(const std::string& path) const { return path.compare(0, prefix.size(), prefix) == 0; }
};

// A FileReader can only read, so asking whether a file exists reads it whole and drops the bytes.
// `user` is the FileAccess that Load keeps on its stack during the parse.
bool FileExists(const std::string& path, void* user) {
    const auto& access = *static_cast<const FileAccess*>(user);
    std::vector<uint8_t> bytes;
    return access.Under(path) && (*access.read)(path, bytes);
}

// The path stays as it was built, so that Under compares the same text that `read` receives.
std::string ExpandFilePath(const std::string& path, void*) { return path; }

bool ReadWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    const auto& access = *static_cast<const FileAccess*>(user);
    if (access.Under(path) && (*access.read)(path, *out)) return true;
    if (err) *err += "file not found: " + path + "\n";
    return false;
}

bool RefuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing is not allowed\n";
    return false;
}

// The parser's messages end with newlines; one problem line each.
void AddLines(const std::string& text, std::vector<std::string>& problems) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // Empty lines are skipped: "a\n\nb" gives the two problems "a" and "b".
        if (end > start) problems.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace

// These are defaulted here because unique_ptr needs the complete Source type to destroy it, and
// the header only declares that type.
GltfDocument::GltfDocument() = default;
GltfDocument::~GltfDocument() = default;
GltfDocument::GltfDocument(GltfDocument&&) noexcept = default;
GltfDocument& GltfDocument::operator=(GltfDocument&&) noexcept = default;

// Counts brackets outside strings without recursion, so deep text costs no stack here.
// {"a":[1,{"b":"]"}]} gives 3, as the bracket inside the string is skipped. Closing brackets with
// nothing open are ignored; the parser judges whether the text is valid.
int GltfDocument::NestingDepth(const char* text, size_t length) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

// Pointers taken from accessors or images are dead after this, because the source that holds their
// bytes goes too.
void GltfDocument::Clear() {
    accessors.clear();
    meshes.clear();
    nodes.clear();
    skins.clear();
    animations.clear();
    lights.clear();
    materials.clear();
    textures.clear();
    samplers.clear();
    images.clear();
    scenes.clear();
    defaultScene = -1;
    problems.clear();
    source.reset();
}

bool GltfDocument::Load(const uint8_t* bytes, size_t size, const std::string& folder, const FileReader& read) {
    Clear();
    // The parser takes the size as an unsigned int, so a larger one would be cut by the casts
    // below.
    if (!bytes || size == 0 || size > UINT32_MAX) {
        problems.push_back("no data, or more than 4 GB");
        return false;
    }
    const bool binary = IsGlb(bytes, size);
    const char* json = reinterpret_cast<const char*>(bytes);
    size_t jsonLength = size;
    std::string problem;
    if (binary && !CheckGlb(bytes, size, json, jsonLength, problem)) {
        problems.push_back(problem);
        return false;
    }
    // The parser recurses once per level and overflows the stack on deep text.
    if (NestingDepth(json, jsonLength) > kMaxNesting) {
        problems.push_back("JSON nested deeper than " + std::to_string(kMaxNesting) + " levels");
        return false;
    }
    // The parse goes into a local, so every failed return leaves `source` null and the records
    // empty.
    auto parsed = std::make_unique<Source>();
    // Without a folder the prefix is empty, and Under then accepts every path.
    FileAccess access{folder.empty() ? std::string() : folder + "/", &read};
    tinygltf::TinyGLTF parser;
    parser.SetImageLoader(&KeepNoImage, nullptr);
    parser.SetFsCallbacks({&FileExists, &ExpandFilePath, &ReadWholeFile, &RefuseWrite, &access});
    std::string error, warning;
    bool ok = false;
    // Exceptions from the parser, or from `read` called through it, become a problem line and a
    // failed load.
    try {
        ok = binary ? parser.LoadBinaryFromMemory(&parsed->model, &error, &warning, bytes,
                                                  static_cast<unsigned int>(size), folder)
                    : parser.LoadASCIIFromString(&parsed->model, &error, &warning, json,
                                                 static_cast<unsigned int>(jsonLength), folder);
    } catch (const std::exception& e) {
        error += std::string("parser stopped: ") + e.what() + "\n";
        ok = false;
    } catch (...) {
        error += "parser stopped\n";
        ok = false;
    }
    // Warnings are kept on success as well, so a non-empty `problems` does not mean that Load
    // failed.
    AddLines(warning, problems);
    AddLines(error, problems);
    if (!ok) {
        if (error.empty()) problems.push_back("not a glTF document");
        return false;
    }
    // The source must be in place first: FillRecords reads the model from it and leaves pointers
    // into it.
    source = std::move(parsed);
    FillRecords();
    return true;
}

} // namespace platform
