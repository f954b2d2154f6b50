/*
 * Finds files linked into the program by resource name or by file name. A resource name is first
 * turned into a file name through two parallel lists, and that file name is then looked up among
 * the embedded files. The pointers at the end come from the same lookup, run once as the program
 * starts.
 */
#include "resources/BinaryData.h"

#include "support/EmbeddedFile.h"

#include <cstring>

namespace BinaryData {

std::span<const vorn::EmbeddedFile> embeddedFiles();

// A new resource needs an entry at the same index in both lists and a higher
// namedResourceListSize, because the search stops at that count.
const char* const namedResourceList[] = {
    "PoppinsRegular_ttf", "play_svg",  "square_svg",   "fastforward_svg", "rewind_svg",
    "circle_svg",         "smile_svg", "download_svg", "x_svg",           "flute_wav"};
const char* const originalFilenames[] = {
    "Poppins-Regular.ttf", "play.svg",     "square.svg", "fast-forward.svg", "rewind.svg", "circle.svg",
    "smile.svg",           "download.svg", "x.svg",      "flute.wav"};

const char* getNamedResource(const char* resourceName, int& sizeInBytes) {
    const char* fileName = getNamedResourceOriginalFilename(resourceName);
    const auto bytes = fileName != nullptr ? findByOriginalFilename(fileName) : std::string_view();
    sizeInBytes = static_cast<int>(bytes.size());
    return bytes.data();
}

const char* getNamedResourceOriginalFilename(const char* resourceName) {
    // A null name skips the loop, as strcmp must not be given one. "play_svg" matches at index 1
    // and gives "play.svg".
    for (int index = 0; resourceName != nullptr && index < namedResourceListSize; ++index)
        if (std::strcmp(resourceName, namedResourceList[index]) == 0)
            return originalFilenames[index];
    return nullptr;
}

std::string_view findByOriginalFilename(std::string_view fileName) {
    const auto* file = vorn::findEmbeddedFile(embeddedFiles(), fileName);
    return file != nullptr ? file->bytes : std::string_view();
}

// Set by initialisers that run at start-up, so a static initialiser in another source file may
// still read null here. The functions above do not depend on these pointers.
const char* const PoppinsRegular_ttf = findByOriginalFilename("Poppins-Regular.ttf").data();
const char* const play_svg = findByOriginalFilename("play.svg").data();
const char* const square_svg = findByOriginalFilename("square.svg").data();
const char* const fastforward_svg = findByOriginalFilename("fast-forward.svg").data();
const char* const rewind_svg = findByOriginalFilename("rewind.svg").data();
const char* const circle_svg = findByOriginalFilename("circle.svg").data();
const char* const smile_svg = findByOriginalFilename("smile.svg").data();
const char* const download_svg = findByOriginalFilename("download.svg").data();
const char* const x_svg = findByOriginalFilename("x.svg").data();
const char* const flute_wav = findByOriginalFilename("flute.wav").data();

} // namespace BinaryData
