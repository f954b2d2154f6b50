#pragma once

#include <string_view>

/// The editor's typeface and icons and the first-run sample, linked into the program. Constant: any thread may read.
namespace BinaryData {

constexpr int namedResourceListSize = 10;

/// The resources' names, such as "play_svg", and their file names, such as "play.svg", in the same order.
extern const char* const namedResourceList[namedResourceListSize];
extern const char* const originalFilenames[namedResourceListSize];

/// The bytes of the resource of that name; null, with a size of 0, when there is none.
const char* getNamedResource(const char* resourceName, int& sizeInBytes);

/// The file name of the resource of that name, or null.
const char* getNamedResourceOriginalFilename(const char* resourceName);

/// The bytes of the resource with that file name; empty when there is none.
std::string_view findByOriginalFilename(std::string_view fileName);

extern const char* const PoppinsRegular_ttf;
extern const char* const play_svg;
extern const char* const square_svg;
extern const char* const fastforward_svg;
extern const char* const rewind_svg;
extern const char* const circle_svg;
extern const char* const smile_svg;
extern const char* const download_svg;
extern const char* const x_svg;
extern const char* const flute_wav;

} // namespace BinaryData
