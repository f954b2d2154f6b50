#pragma once

#include <algorithm>
#include <span>
#include <string_view>

namespace vorn {

/// A file that the build linked into the program (see cmake/Embed.cmake). A zero byte follows its bytes.
struct EmbeddedFile {
    std::string_view name;
    std::string_view bytes;
};

/// The file of that name, or null.
inline const EmbeddedFile* findEmbeddedFile(std::span<const EmbeddedFile> files, std::string_view name) {
    const auto found = std::ranges::find(files, name, &EmbeddedFile::name);
    return found == files.end() ? nullptr : &*found;
}

} // namespace vorn
