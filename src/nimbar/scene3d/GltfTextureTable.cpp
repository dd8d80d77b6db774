/*
 * Keeps textures in a fixed array that is scanned from the front; a null texture pointer is what
 * marks a place as free. Add gives an entry its first user, Retain adds one, and Release empties
 * the place when the count reaches zero.
 */
#include "nimbar/scene3d/GltfTextureTable.h"

GltfTextureTable::GltfTextureTable() = default;
GltfTextureTable::~GltfTextureTable() = default;

Texture* GltfTextureTable::Find(int64_t key) const {
    for (const Entry& entry : entries)
        if (entry.texture && entry.key == key) return entry.texture.get();
    return nullptr;
}

Texture* GltfTextureTable::Add(int64_t key) {
    // An entry that already has this key is not noticed here, so callers try Find first, as
    // GltfTextureJobs::Start does.
    for (Entry& entry : entries) {
        if (entry.texture) continue;
        entry.texture = std::make_unique<Texture>();
        entry.texture->params.key = key;
        entry.key = key;
        entry.users = 1;
        return entry.texture.get();
    }
    return nullptr;
}

GltfTextureTable::Entry* GltfTextureTable::EntryOf(const Texture& texture) {
    for (Entry& entry : entries)
        if (entry.texture.get() == &texture) return &entry;
    return nullptr;
}

void GltfTextureTable::Retain(const Texture& texture) {
    if (Entry* entry = EntryOf(texture)) ++entry->users;
}

void GltfTextureTable::Release(const Texture& texture) {
    Entry* entry = EntryOf(texture);
    if (!entry || --entry->users > 0) return;
    entry->texture->Clear();
    // Destroys the object the caller's reference names; other pointers to it dangle from here on.
    entry->texture.reset();
    entry->key = 0;
    entry->users = 0;
}

int GltfTextureTable::GetCount() const {
    int count = 0;
    for (const Entry& entry : entries) count += entry.texture ? 1 : 0;
    return count;
}

int GltfTextureTable::GetUsers(const Texture& texture) const {
    for (const Entry& entry : entries)
        if (entry.texture.get() == &texture) return entry.users;
    return 0;
}
