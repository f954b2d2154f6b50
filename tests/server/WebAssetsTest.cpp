/*
 * Checks the files built into the program, both over HTTP and in the table that holds them. In the
 * cases here, a path from the table gets its file, another path whose last part has no dot gets
 * the page, and the rest get a 404. The last test reads paths out of embedded documents and looks
 * each one up in the table.
 */
#include "server/WebAssets.h"

#include "server/RunningServer.h"
#include "support/web/Http.h"

#include <gmock/gmock.h>

#include <vector>

namespace vorn::test {
namespace {

using testing::MatchesRegex;
using testing::StartsWith;

constexpr const char* kImmutable = "public, max-age=604800, immutable";

/// The quoted texts that begin with a slash.
std::vector<std::string> pathsNamedIn(std::string_view text) {
    std::vector<std::string> paths;
    // A quote and a slash can also end a tag, as in "a"/>, which is why a > after the slash is
    // skipped. For a quote at 5 and the next at 18, the text taken starts at 6 and is 12
    // characters long, such as /favicon.ico.
    for (auto quote = text.find("\"/"); quote != text.npos; quote = text.find("\"/", quote + 1))
        if (text[quote + 2] != '>')
            paths.emplace_back(text.substr(quote + 1, text.find('"', quote + 1) - quote - 1));
    return paths;
}

TEST(WebAssets, ServesThePageForEveryPathThatNamesNoFile) {
    const RunningServer server;
    // A dot in a folder's name does not make the path a file, so /a.b/ gets the page. A query or a
    // POST changes nothing either.
    const std::pair<const char*, const char*> requests[] = {
        {"GET", "/"},     {"GET", "/index.html"}, {"GET", "/editor"}, {"GET", "/fonts"},
        {"GET", "/a.b/"}, {"GET", "/?v=2"},       {"POST", "/"},
    };
    for (const auto& [method, target] : requests) {
        SCOPED_TRACE(target);
        HttpReply reply = httpRequest(server.port(), target, method);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.headers["Content-Type"], "text/html; charset=utf-8");
        EXPECT_EQ(reply.headers["Cache-Control"], "no-cache");
        EXPECT_THAT(reply.body, StartsWith("<!doctype html>"));
    }
}

TEST(WebAssets, ServesNoFileFromOutsideItsTable) {
    const RunningServer server;
    // Paths are compared as they arrive. Capitals, a query, %66 for f and .. are not resolved, so
    // these other spellings of /favicon.ico end in a 404.
    for (const char* target : {"/missing.png", "/a.b/c.txt", "/FAVICON.ICO", "/favicon.ico?v=2", "/%66avicon.ico",
                               "/fonts/../favicon.ico", "/../../etc/resolv.conf", "/assets/index.js"}) {
        SCOPED_TRACE(target);
        HttpReply reply = httpRequest(server.port(), target);
        EXPECT_EQ(reply.status, 404);
        EXPECT_EQ(reply.headers["Content-Type"], "text/plain; charset=utf-8");
        EXPECT_FALSE(reply.headers.contains("Cache-Control"));
        EXPECT_EQ(reply.body, "not found");
    }
}

TEST(WebAssets, ServesEveryFileWholeAndAsWhatItIs) {
    // Empty firstBytes match anything. Those of the icon are written as a list, because a string
    // made from a literal would end at the first zero.
    const struct {
        std::string pathPattern, mimeType, firstBytes;
        int count;
    } kinds[] = {
        {R"(/[a-z0-9-]+\.png)", "image/png", "\x89PNG", 24},
        {R"(/assets/index-[0-9a-f]{8}\.css)", "text/css; charset=utf-8", ":root", 1},
        {R"(/assets/index-[0-9a-f]{8}\.js)", "text/javascript; charset=utf-8", "", 1},
        {R"(/fonts/JetBrainsMono-(Bold|Medium|Regular)\.woff2)", "font/woff2", "wOF2", 3},
        {"/browserconfig.xml", "application/xml", "<?xml", 1},
        {"/favicon.ico", "image/vnd.microsoft.icon", {0, 0, 1, 0}, 1},
        {"/manifest.json", "application/json; charset=utf-8", "{", 1},
    };
    const RunningServer server;
    for (const auto& kind : kinds) {
        int count = 0;
        for (const zelk::EmbeddedWebAsset& asset : zelk::embeddedWebAssets()) {
            if (!testing::Value(asset.path, MatchesRegex(kind.pathPattern)))
                continue;
            SCOPED_TRACE(asset.path);
            HttpReply reply = httpRequest(server.port(), asset.path);
            EXPECT_EQ(reply.headers["Content-Type"], kind.mimeType);
            EXPECT_EQ(reply.headers["Cache-Control"], kImmutable);
            // Compared as a bool, so a failure does not print a whole file.
            EXPECT_TRUE(reply.body == asset.data && reply.body.starts_with(kind.firstBytes));
            ++count;
        }
        // Without the count, a pattern that matches no file would pass without testing anything.
        EXPECT_EQ(count, kind.count) << kind.mimeType;
    }
}

TEST(WebAssets, NameOnlyFilesThatExist) {
    for (const char* document : {"/index.html", "/manifest.json", "/browserconfig.xml"}) {
        const auto paths = pathsNamedIn(zelk::findEmbeddedWebAsset(document)->data);
        // An empty list would let the loop below pass without a single check.
        EXPECT_FALSE(paths.empty()) << document;
        for (const std::string& path : paths)
            EXPECT_NE(zelk::findEmbeddedWebAsset(path), nullptr) << document << " names " << path;
    }
}

} // namespace
} // namespace vorn::test
