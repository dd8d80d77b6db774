// Shared images: finding, loading, attaching and releasing them.
#include "nimbar/render/texture/Texture.h"

#include "nimbar/core/Log.h"
#include "nimbar/render/texture/TextureUpload.h"
#include "platform/ImageDecoder.h"

#include <algorithm>

namespace {

constexpr const char* kAllocHead = "[Texture] alloc image ";

// A mipmapped image counts as twice its base level, more than the third a full chain adds: 256 x
// 256 gives 262,144 bytes with filter 1 and 524,288 with filter 5.
uint32_t PlainImageBytes(int32_t filter, uint32_t width, uint32_t height) {
    return (IsMipmapFilter(filter) ? 2u : 1u) * width * height * 4u;
}

} // namespace

// Leaves this texture in the user list of exactly one shared image, either an existing one of
// equal parameters or a new record.
void Texture::LoadImageFile() {
    if (image && image->HasParams(params)) return;
    // Comes before the search because it may free the old image and erase it from the same list,
    // which would invalidate an iterator already found.
    ReleaseImage();
    auto& images = TextureImage::SharedImages();
    auto same = std::find_if(images.begin(), images.end(), [&](const auto& entry) { return entry->HasParams(params); });
    if (same != images.end()) {
        image = same->get();
        image->users.push_back(this);
        return;
    }
    auto created = std::make_unique<TextureImage>();
    created->SetParams(params);
    created->kind = static_cast<uint8_t>(TextureImage::KindFromFileName(params.fileName));
    // The kind must be set by now: the target given here is fixed for the life of the GL name.
    glCreateTextures(TextureTargetOfKind(created->kind), 1, &created->glName);
    LoadFileInto(*created);
    TextureImage::LogAllocation(kAllocHead + params.fileName, created->width, created->height, created->bytes);
    // A failed image stays listed like any other: later textures of the same
    // file and parameters share it without another attempt.
    image = created.get();
    // The pointer stays valid when the record moves into the list, since only its ownership moves.
    image->users.push_back(this);
    images.push_back(std::move(created));
}

void Texture::LoadFileInto(TextureImage& target) {
    switch (target.kind) {
    case ImageKind_Canvas: LoadCanvas(target); break;
    case ImageKind_Faces: LoadFaces(target); break;
    case ImageKind_EnvMap: LoadEnvironment(target); break;
    default: LoadPlainImage(target); break;
    }
}

// Each early return leaves size and bytes at 0, which LoadImageFile then logs as a failure.
void Texture::LoadPlainImage(TextureImage& target) {
    int length = 0;
    const uint8_t* bytes = ReadImageBytes(target.params.fileName, length);
    platform::ImageInfo info;
    // Above the GL limit the upload would fail: decode nothing.
    if (!ReadTextureImageInfo(target.params.fileName, bytes, length, info) ||
        !FitsTexture(GL_MAX_TEXTURE_SIZE, info.width, info.height))
        return;
    const platform::DecodedImage decoded = platform::DecodeImageRgba8(bytes, length, true);
    if (!decoded.pixels) return;

    const bool mipmaps = IsMipmapFilter(target.params.filter);
    const GLuint texture = target.glName;
    ApplySampling(texture, target.params);
    // This storage is immutable, so room for the mipmap levels has to be reserved now.
    glTextureStorage2D(texture, mipmaps ? MipLevelCount(decoded.width, decoded.height) : 1, GL_RGBA8, decoded.width,
                       decoded.height);
    {
        PixelUnpack unpack(decoded.pixels.get());
        glTextureSubImage2D(texture, 0, 0, 0, decoded.width, decoded.height, GL_RGBA, GL_UNSIGNED_BYTE,
                            decoded.pixels.get());
    }
    // The smaller levels are computed from level 0, so its texels must be uploaded first.
    if (mipmaps) glGenerateTextureMipmap(texture);
    target.width = static_cast<uint32_t>(decoded.width);
    target.height = static_cast<uint32_t>(decoded.height);
    // Not used for the byte count: the storage is RGBA8 whatever the file holds.
    target.channels = decoded.channels;
    target.bytes = PlainImageBytes(target.params.filter, target.width, target.height);
}

void Texture::ReleaseImage() {
    if (!image) return;
    TextureImage* old = image;
    image = nullptr;
    auto& users = old->users;
    // Needs this texture to be in the list, as erasing end() is undefined. The code that sets the
    // link to an image therefore also adds the texture to its users.
    users.erase(std::find(users.begin(), users.end(), this));
    if (users.empty()) TextureImage::Free(old);
}

void Texture::ReleaseRawImage() {
    if (!rawImage) return;
    TextureImage* old = rawImage;
    rawImage = nullptr;
    // No user check as in ReleaseImage: a raw image has a single owner.
    TextureImage::Free(old);
}

// Returns a record without a GL name or counted bytes, both left to the caller. The old raw image
// is freed before the arguments are read, so they must not refer to its parameters.
TextureImage& Texture::CreateRawImage(int kind, uint32_t width, uint32_t height, const std::string& name,
                                      const TextureParams& from) {
    ReleaseRawImage();
    auto created = std::make_unique<TextureImage>();
    created->SetParams(from);
    created->params.fileName = name;
    created->kind = static_cast<uint8_t>(kind);
    created->width = width;
    created->height = height;
    created->channels = 4;
    created->users.push_back(this);
    rawImage = created.get();
    TextureImage::RawImages().push_back(std::move(created));
    return *rawImage;
}

// The new image takes over the GL name, which Free later deletes. Being in the shared list, it
// also serves later LoadImageFile calls with equal parameters.
void Texture::AttachImage(Texture& texture, const TextureParams& params, GLuint glName, uint16_t width,
                          uint16_t height) {
    // An image still attached would keep this texture among its users after
    // the link moved on, and outlive it with a dangling user.
    texture.ReleaseImage();
    texture.params = params;
    auto created = std::make_unique<TextureImage>();
    created->SetParams(params);
    created->kind = ImageKind_File;
    created->glName = glName;
    created->width = width;
    created->height = height;
    created->channels = 4;
    created->bytes = PlainImageBytes(params.filter, width, height);
    TextureImage::LogAllocation(kAllocHead + params.fileName, width, height, created->bytes);
    created->users.push_back(&texture);
    texture.image = created.get();
    TextureImage::SharedImages().push_back(std::move(created));
}

void Texture::UpdateParams(const TextureParams& newParams) {
    if (!image) {
        Log::Get().Print(" Updating params of unloaded texture !\n");
        return;
    }
    params = newParams;
    // Both copies change together, so HasParams still matches and the next LoadImageFile does not
    // reload.
    image->SetParams(newParams);
}
