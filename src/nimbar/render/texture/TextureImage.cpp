/*
 * Owns the image records behind the textures, counts their video memory and maps file names to
 * kinds and kinds to GL targets. The loading code of Texture puts records into the shared or the
 * raw list and keeps plain pointers to them. Free takes a record off its list, lowers the counter
 * and deletes the GL texture. FreeAll does this for both lists, after clearing the pointers of
 * each record's users.
 */
#include "nimbar/render/texture/TextureImage.h"

#include "nimbar/core/Log.h"
#include "nimbar/core/StringHelpers.h"
#include "nimbar/render/texture/Texture.h"

#include <algorithm>

namespace {

struct ImageRegistry {
    std::vector<std::unique_ptr<TextureImage>> shared;
    std::vector<std::unique_ptr<TextureImage>> raw;
    int64_t videoMemory = 0;
};

// Never destroyed: textures destroyed at process exit, in any order, still
// find the (by then empty) lists.
ImageRegistry& Registry() {
    static ImageRegistry* registry = new ImageRegistry;
    return *registry;
}

// Moves the record out to the caller, so it stays alive after its entry is erased. Null means the
// list does not hold it, which lets Free try one list after the other.
std::unique_ptr<TextureImage> TakeFromList(std::vector<std::unique_ptr<TextureImage>>& list, TextureImage* image) {
    auto at = std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.get() == image; });
    if (at == list.end()) return nullptr;
    std::unique_ptr<TextureImage> taken = std::move(*at);
    list.erase(at);
    return taken;
}

} // namespace

GLenum TextureTargetOfKind(int kind) {
    switch (kind) {
    case ImageKind_Raw2D:
    case ImageKind_File:
    case ImageKind_Innk:
    case ImageKind_Rgbh:
    case ImageKind_Nnok:
    case ImageKind_Brdf: return GL_TEXTURE_2D;
    case ImageKind_Raw3D: return GL_TEXTURE_3D;
    case ImageKind_Raw1D: return GL_TEXTURE_1D;
    default: return IsCubeMapKind(kind) ? GL_TEXTURE_CUBE_MAP : 0;
    }
}

GLenum TextureBindTarget(int kind) {
    const GLenum target = TextureTargetOfKind(kind);
    return target ? target : GL_TEXTURE_2D;
}

// Relies on the cube kinds being contiguous in the enum, 5 to 10. A cube kind numbered elsewhere
// would need its own case in TextureTargetOfKind.
bool IsCubeMapKind(int kind) { return kind >= ImageKind_RawCube && kind <= ImageKind_DepthCube; }

// Integer division cuts the fraction: a 512 x 256 RGBA8 image of 524,288 bytes shows as 0.
int64_t VideoMegabytes(int64_t counterBytes) { return counterBytes / 1000000; }
uint32_t VideoMegabytes(uint32_t imageBytes) { return imageBytes / 1000000u; }

int TextureImage::KindFromFileName(const std::string& name) {
    if (name.empty()) return ImageKind_File;
    if (EndsWith(name, "INNK.png")) return ImageKind_Innk;
    if (EndsWith(name, "RGBH.png")) return ImageKind_Rgbh;
    if (EndsWith(name, "NNOK.png")) return ImageKind_Nnok;
    if (EndsWithNoCase(name, "envmap.hdr")) return ImageKind_EnvMap;
    // The suffix takes 9 characters, so at least 6 must precede it: "sky-FACE.png" has 12 and
    // loads as a plain file.
    if (name.size() >= 15 && (EndsWith(name, "-FACE.png") || EndsWith(name, "-FACE.jpg"))) return ImageKind_Faces;
    if (name.size() >= 17 && (EndsWith(name, "-CANVAS.png") || EndsWith(name, "-CANVAS.jpg")))
        return ImageKind_Canvas;
    return ImageKind_File;
}

bool TextureImage::HasParams(const TextureParams& other) const {
    // The reference name counts too. Texture::Resolve clears it before loading, so textures of one
    // file can match.
    return params.fileName == other.fileName && params.referenceName == other.referenceName &&
           params.filter == other.filter && params.wrapU == other.wrapU && params.wrapV == other.wrapV;
}

void TextureImage::SetParams(const TextureParams& other) { params = other; }

std::vector<std::unique_ptr<TextureImage>>& TextureImage::SharedImages() { return Registry().shared; }
std::vector<std::unique_ptr<TextureImage>>& TextureImage::RawImages() { return Registry().raw; }
int64_t TextureImage::GetVideoMemory() { return Registry().videoMemory; }
void TextureImage::AddVideoMemory(int64_t bytes) { Registry().videoMemory += bytes; }

void TextureImage::LogAllocation(const std::string& head, uint32_t width, uint32_t height, uint32_t bytes) {
    // Nothing is added for a failed load, and its record keeps 0 bytes, so Free later subtracts
    // nothing.
    if (bytes == 0) {
        Log::Get().Print("%s FAILED!\n", head.c_str());
        return;
    }
    AddVideoMemory(bytes);
    Log::Get().Print("%s (%dx%d) --> vram=%dMo (+%dMo)\n", head.c_str(), static_cast<int>(width),
                     static_cast<int>(height), static_cast<int>(VideoMegabytes(GetVideoMemory())),
                     static_cast<int>(VideoMegabytes(bytes)));
}

// Leaves the users' pointers alone: callers clear them first, or they would dangle. An image in
// neither list is ignored.
void TextureImage::Free(TextureImage* image) {
    std::unique_ptr<TextureImage> owned = TakeFromList(SharedImages(), image);
    if (!owned) owned = TakeFromList(RawImages(), image);
    if (!owned) return;
    // Widened before negating: in unsigned 32 bits, minus 4 would be 4294967292 and raise the
    // counter.
    AddVideoMemory(-static_cast<int64_t>(owned->bytes));
    Log::Get().Print("[Texture] free image %s --> vram=%dMo\n", owned->params.fileName.c_str(),
                     static_cast<int>(VideoMegabytes(GetVideoMemory())));
    if (owned->glName) glDeleteTextures(1, &owned->glName);
}

void TextureImage::FreeAll() {
    // Free erases the front entry, so the loop takes the new front each time instead of iterating
    // over a changing list.
    while (!SharedImages().empty()) {
        TextureImage* image = SharedImages().front().get();
        // With the link null, a later ReleaseImage by that texture returns at once.
        for (Texture* user : image->users) user->image = nullptr;
        Free(image);
    }
    while (!RawImages().empty()) {
        TextureImage* image = RawImages().front().get();
        for (Texture* user : image->users) user->rawImage = nullptr;
        Free(image);
    }
    Texture::ReleaseRenderedLightingMaps();
}
