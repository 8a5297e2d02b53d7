#pragma once
// The kinds of bundle entries. The kind of an entry follows its extension; the objects are made
// (through the kind's maker) when the entry is first loaded and belong to the bundle.
#include <string_view>

namespace Engine {

enum class AssetKind { None, Template, Scene, Data, Text, Texture, Audio, Video, Timeline, Material, Manifest, Font };

// The kind of a bundle entry by its path (extension compared without regard to case). Entries of
// kind None are not assets and are invisible to loads.
AssetKind KindOfEntry(std::string_view entryPath);

// The file name of an entry path without its extension ("UI/Cover.prefab" -> "Cover").
std::string_view EntryStem(std::string_view entryPath);

}  // namespace Engine
