/*
 * Turns a font path into a shared cache entry. The path becomes a key, which is compared with the
 * entries in order, and the file is read and parsed only on a miss. Failed loads add no entry, so
 * a later call tries the file again.
 */
#include "nimbar/vector/shapes/VectorFont.h"

#include "nimbar/core/FileSystem.h"
#include "nimbar/core/Log.h"

VectorFont::VectorFont(std::string name_, std::unique_ptr<platform::TrueTypeFont> fontInfo_)
    : name(std::move(name_)), fontInfo(std::move(fontInfo_)) {}

VectorFont::Cache& VectorFont::GetCache() {
    static Cache cache = [] {
        Cache first;
        // Stored under the same kind of key a lookup computes, so GetOrLoad("Simplex") ends here
        // without reading a file.
        first.push_back(std::make_unique<VectorFont>(MakeKey(kStrokeFontName), nullptr));
        return first;
    }();
    return cache;
}

std::string VectorFont::MakeKey(const std::string& path) {
    return FileSystem::Get().CacheKey(path);
}

VectorFont* VectorFont::AddToCache(const std::string& path, std::unique_ptr<platform::TrueTypeFont> fontInfo) {
    Cache& cache = GetCache();
    // Growing the vector moves the owning pointers, not the fonts, so pointers handed out earlier
    // stay valid.
    cache.push_back(std::make_unique<VectorFont>(MakeKey(path), std::move(fontInfo)));
    return cache.back().get();
}

VectorFont* VectorFont::GetOrLoad(const std::string& path) {
    const std::string key = MakeKey(path);
    for (const std::unique_ptr<VectorFont>& font : GetCache())
        if (font->name == key) return font.get();

    std::vector<uint8_t> bytes;
    if (!FileSystem::Get().ReadFileToVector(path, bytes) || bytes.empty()) {
        Log::Get().Print("[VectorFont] cannot read font %s\n", path.c_str());
        return nullptr;
    }
    std::string problem;
    std::unique_ptr<platform::TrueTypeFont> fontInfo = platform::TrueTypeFont::Load(std::move(bytes), &problem);
    if (!fontInfo) {
        Log::Get().Print("[VectorFont] %s is no usable font: %s\n", path.c_str(), problem.c_str());
        return nullptr;
    }
    return AddToCache(path, std::move(fontInfo));
}
