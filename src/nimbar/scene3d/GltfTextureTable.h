#pragma once
// The textures of glTF images, keyed by image name, shared by every model
// that loads into one table: an image of a given name is decoded once.
//
//   GltfTextureTable table;                      // a model's own, or one several models share
//   Texture* t = table.Find(key);                // an image another model brought
//   if (t) table.Retain(*t); else t = table.Add(key);   // null: all 128 places taken
//   ...
//   table.Release(*t);                           // at the model's unload: the last user takes the entry
//
// An entry counts the models that use it; with its last one it goes: its
// texture cleared and destroyed, its place free for the next Add. Main thread only.
#include "nimbar/render/texture/Texture.h"

#include <array>
#include <cstdint>
#include <memory>

class GltfTextureTable {
public:
    static constexpr int kCapacity = 128;

    GltfTextureTable();
    ~GltfTextureTable();
    GltfTextureTable(const GltfTextureTable&) = delete;
    GltfTextureTable& operator=(const GltfTextureTable&) = delete;

    // The texture of the first entry (in place order) with this key, or null.
    Texture* Find(int64_t key) const;
    // A new entry with one user and a new texture whose params carry the key,
    // in the first free place; null when the table is full.
    Texture* Add(int64_t key);
    // One user more of the entry holding `texture`.
    void Retain(const Texture& texture);
    // One user fewer; the last one clears and destroys the texture and frees the place.
    void Release(const Texture& texture);
    // Entries in use.
    int GetCount() const;
    // Users of the entry holding `texture` (0 when no entry holds it).
    int GetUsers(const Texture& texture) const;

private:
    struct Entry {
        std::unique_ptr<Texture> texture; // null: a free place
        int64_t key = 0;
        int users = 0;
    };
    Entry* EntryOf(const Texture& texture);

    std::array<Entry, kCapacity> entries;
};
