/*
 * Answers HTTP requests for the live-coding page from a table that is built once. The table pairs
 * each embedded file with the kind that its extension stands for, which decides its path and MIME
 * type. A request first goes through the lookup, which swaps a path that names no file for the
 * page, and then gets its cache header. The table is never changed after it is built, so pointers
 * into it stay valid until the program shuts down.
 */
#include "server/WebAssets.h"

#include "support/EmbeddedFile.h"
#include "web/BundleNames.h"

#include <algorithm>
#include <vector>

namespace zelk {

std::span<const vorn::EmbeddedFile> webClientFiles();

namespace {

constexpr std::string_view kPagePath = "/index.html";
constexpr std::string_view kPageMimeType = "text/html; charset=utf-8";

constexpr int kOk = 200;
constexpr int kNotFound = 404;

/// How the files with one extension are served.
struct FileKind {
    std::string_view extension;
    std::string_view mimeType;
    std::string_view folder = "/";
    std::string_view servedName = {}; ///< In place of the file's own name.
};

// No extension here is the ending of another (".json" does not end in ".js"), so a file matches
// one row at most. A file that matches none is not served. "a.woff2" becomes "/fonts/a.woff2",
// while a script or style sheet takes the hashed name whatever its own is.
constexpr FileKind kFileKinds[] = {
    {".css", "text/css; charset=utf-8", "/assets/", kHashedStyleSheetName},
    {".html", kPageMimeType},
    {".ico", "image/vnd.microsoft.icon"},
    {".js", "text/javascript; charset=utf-8", "/assets/", kHashedScriptName},
    {".json", "application/json; charset=utf-8"},
    {".png", "image/png"},
    {".woff2", "font/woff2", "/fonts/"},
    {".xml", "application/xml"},
};

std::vector<EmbeddedWebAsset> listAssets() {
    std::vector<EmbeddedWebAsset> assets;
    for (const vorn::EmbeddedFile& file : webClientFiles()) {
        for (const FileKind& kind : kFileKinds) {
            if (!file.name.ends_with(kind.extension))
                continue;
            const std::string_view name = kind.servedName.empty() ? file.name : kind.servedName;
            assets.push_back({std::string(kind.folder).append(name), kind.mimeType, file.bytes});
        }
    }
    std::ranges::sort(assets, {}, &EmbeddedWebAsset::path);
    return assets;
}

const EmbeddedWebAsset* findExactly(std::string_view path) {
    const auto assets = embeddedWebAssets();
    const auto found = std::ranges::find(assets, path, &EmbeddedWebAsset::path);
    // The span is local, but its elements belong to the static table, so the pointer outlives this
    // call.
    return found == assets.end() ? nullptr : &*found;
}

// Looks at whichever of "." and "/" comes last. "/assets/a.js" ends with a dot and names a file;
// "/v1.2/play" ends with a slash and does not, nor does a path with neither mark.
bool namesAFile(std::string_view path) {
    const auto lastMark = path.find_last_of("./");
    return lastMark != std::string_view::npos && path[lastMark] == '.';
}

} // namespace

std::span<const EmbeddedWebAsset> embeddedWebAssets() {
    // Built on the first call. The language makes other threads wait while one of them does it.
    static const std::vector<EmbeddedWebAsset> kAssets = listAssets();
    return kAssets;
}

bool hasEmbeddedWebAssets() {
    return !embeddedWebAssets().empty();
}

const EmbeddedWebAsset* findEmbeddedWebAsset(std::string_view path) {
    return findExactly(namesAFile(path) ? path : kPagePath);
}

HttpResponse onHttp(std::string_view target) {
    const EmbeddedWebAsset* asset = findEmbeddedWebAsset(target);
    if (!asset)
        return {kNotFound, "text/plain; charset=utf-8", {}, "not found"};

    // The page names its script and style sheet by their content, so it alone must be asked for every time.
    const bool isPage = asset->mimeType == kPageMimeType;
    // 604800 seconds are 7 days of 86400.
    return {kOk, asset->mimeType, isPage ? "no-cache" : "public, max-age=604800, immutable", asset->data};
}

} // namespace zelk
