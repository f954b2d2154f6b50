#pragma once

#include "server/Endpoint.h"

#include <span>
#include <string>
#include <string_view>

namespace zelk {

/// One file of the live-coding page, which the build makes from resources/web and links into the program.
struct EmbeddedWebAsset {
    std::string path;
    std::string_view mimeType;
    std::string_view data;
};

/// Every file, sorted by path.
std::span<const EmbeddedWebAsset> embeddedWebAssets();

bool hasEmbeddedWebAssets();

/// The file at exactly that path. A path with no dot in its last segment gets the page, any other null.
const EmbeddedWebAsset* findEmbeddedWebAsset(std::string_view path);

/// The answer to a plain HTTP request for that target, whatever its method.
HttpResponse onHttp(std::string_view target);

} // namespace zelk
