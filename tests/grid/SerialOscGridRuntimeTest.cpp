/*
 * Connects the serialosc runtime over OSC to a simulated daemon and grid, then checks the choice
 * of grid, the LED messages, the key delivery and the handling of bad input. The client ties the
 * three together: the daemon supplies the port, the runtime is driven by calls of poll, and keys
 * end up in the log. Tests connect first, then poll until the awaited effect appears, since
 * messages take a moment to arrive.
 */
#include "grid/device/SerialOscGridRuntime.h"

#include "grid/KeyLog.h"
#include "support/LogCapture.h"
#include "support/SerialOscStandIn.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <random>

namespace vorn::test {
namespace {

using namespace std::string_literals;

// The daemon is declared before the runtime because the runtime needs its port on construction.
struct Client {
    explicit Client(SerialOscStandIn::Setup setup = {}) : daemon(std::move(setup)) {
        runtime.setKeyHandler(log.handler());
    }

    // Keeps polling until the condition holds. A poll that fails does not count, even if the
    // condition is true.
    bool pollsUntil(const std::function<bool()>& condition) {
        return waitUntil([&] { return runtime.poll(1) && condition(); });
    }

    SerialOscStandIn daemon;
    SerialOscGridRuntime runtime{daemon.daemonPort()};
    KeyLog log;
};

TEST(SerialOsc, ConnectsToTheGridWithTheSmallestId) {
    // m1, m2 and m3 have smaller ids, but an arc and devices with a blank type are passed over.
    // The type need not mention monome, so "home-made" is accepted.
    Client client({.grid = {"m5", "home-made"},
                   .others = {{"m9", "monome 64"}, {"m1", "monome ARC 4"}, {"m2", "  "}, {"m3", ""}}});
    EXPECT_EQ(client.runtime.connect(),
              (monome::GridDeviceInfo{"serialosc:m5", "m5", "home-made", "serialosc", 8, 16}));
    EXPECT_TRUE(client.runtime.hasActiveDevice());
}

TEST(SerialOsc, LightsLedsUnderTheGridsPrefixIfItIsLegal) {
    // A missing leading slash is added and a trailing one dropped. An empty prefix, or one with a
    // space, # or *, which OSC addresses may not contain, gives way to /monome.
    const std::pair<const char*, std::string> cases[] = {{"box/", "/box"},        {"/a/b", "/a/b"},  {"", "/monome"},
                                                         {"/my grid", "/monome"}, {"/#", "/monome"}, {"/*", "/monome"}};
    for (const auto& [reported, used] : cases) {
        Client client({.prefix = reported});
        // Sending must fail as long as no grid is connected.
        EXPECT_FALSE(client.runtime.sendLevelMap8x8(0, 0, {}));
        ASSERT_TRUE(client.runtime.connect()) << reported;
        EXPECT_TRUE(client.runtime.sendLevelMap8x8(8, 0, {3, 200}));
        ASSERT_TRUE(waitUntil([&] { return client.daemon.level(8, 0) == 3; })) << reported;
        // Level 200 is limited to 15, the brightest an LED can be.
        EXPECT_EQ(client.daemon.level(9, 0), 15);
        // The one level/all message comes from connecting, which clears the grid.
        EXPECT_EQ(client.daemon.receivedCount(used + "/grid/led/level/all"), 1) << reported;
        EXPECT_EQ(client.daemon.receivedCount(used + "/grid/led/level/map"), 1) << reported;
    }
}

TEST(SerialOsc, RefusesAGridOfAbsurdSize) {
    const LogCapture lines;
    // 65536 times 65536 is 2^32, which wraps to 0 in 32 bits, so a check of the product alone
    // could let this size pass. The size is ignored, and the handshake runs out.
    Client client({.size = {65536, 65536}});
    EXPECT_FALSE(client.runtime.connect());
    EXPECT_TRUE(lines.contains("[monome] serialosc info handshake timed out"));
    EXPECT_GT(client.daemon.receivedCount("/sys/info"), 0);
}

TEST(SerialOsc, DeliversKeysUnderAnyPrefixUntilItsGridIsRemoved) {
    Client client;
    ASSERT_TRUE(client.runtime.connect());
    client.daemon.send({"/anything/grid/key", 3, 2, 1});
    // The removal of another grid must not end this connection.
    client.daemon.send({"/serialosc/remove", juce::String("another")});
    // The negative column becomes 0, any state other than 0 is a press, and the extra argument is
    // ignored.
    client.daemon.send({"/grid/key", -1, 4, 7, 0.5f});
    EXPECT_TRUE(client.pollsUntil([&] { return client.log.keys() == Keys{{3, 2, true}, {0, 4, true}}; }));

    // The release is sent before the removal and must still be delivered, which makes three keys.
    client.daemon.key(3, 2, false);
    client.daemon.unplug();
    EXPECT_TRUE(waitUntil([&] { return !client.runtime.poll(1); }));
    EXPECT_EQ(client.log.keys().size(), 3u);
    EXPECT_FALSE(client.runtime.poll(-1));
}

TEST(SerialOsc, RenewsItsRequestsWhenAGridIsAdded) {
    Client client;
    ASSERT_TRUE(client.runtime.connect());
    // A serialosc notify request is good for one notification, so it has to be sent again after
    // each. The counts taken here leave out the requests made while connecting.
    const int notifies = client.daemon.receivedCount("/serialosc/notify");
    const int infos = client.daemon.receivedCount("/sys/info");
    client.daemon.send(juce::OSCMessage("/serialosc/add"));
    EXPECT_TRUE(client.pollsUntil([&] {
        return client.daemon.receivedCount("/serialosc/notify") > notifies &&
               client.daemon.receivedCount("/sys/info") > infos;
    }));
}

std::vector<std::string> hostileDatagrams() {
    // A complete press of (1, 2) in 32 bytes. The s suffix keeps the zero bytes, which would
    // otherwise end the text.
    const auto key = "/grid/key\0\0\0,iii\0\0\0\0\0\0\0\1\0\0\0\2\0\0\0\1"s;
    // These have trailing bytes, a missing or wrongly typed argument, blob lengths far beyond the
    // data, broken UTF-8 and ports that are no valid number. The last is a well-formed bundle
    // around the press, which must not be delivered either.
    std::vector<std::string> datagrams{
        key + "more",
        "/grid/key\0\0\0,ii\0\0\0\0\1\0\0\0\2"s,
        "/grid/key\0\0\0,fii\0\0\0\0\0\0\0\1\0\0\0\2\0\0\0\1"s,
        "/grid/key\0\0\0,b\0\0\x7f\xff\xff\xff"s,
        "/grid/key\0\0\0,b\0\0\xff\xff\xff\xff"s,
        "/\xf0\xaf\0,\0\0\0"s,
        "/sys/prefix\0,s\0\0/\xf0\0\0"s,
        "/serialosc/device\0\0\0,ssf\0\0\0\0a\0\0\0grid\0\0\0\0\x46\0\0\0"s,
        "/serialosc/device\0\0\0,ssi\0\0\0\0a\0\0\0grid\0\0\0\0\x7f\0\0\0"s,
        "#bundle\0\0\0\0\0\0\0\0\1\0\0\0\x20"s + key,
    };
    // Stops one byte short of the whole message, since that would be a genuine press.
    for (std::size_t length = 0; length < key.size(); ++length)
        datagrams.push_back(key.substr(0, length));

    // The fixed seed gives the same bytes on each run. The different beginnings carry the random
    // part past the first checks, into the type tags or the arguments.
    std::mt19937 random(1);
    for (const auto& start : {""s, "/"s, "/sys/size\0\0\0,"s, "/serialosc/device\0\0\0,ssi\0\0\0\0"s}) {
        for (int count = 0; count < 100; ++count) {
            auto& datagram = datagrams.emplace_back(start);
            std::generate_n(std::back_inserter(datagram), random() % 64, [&] { return static_cast<char>(random()); });
        }
    }
    return datagrams;
}

TEST(SerialOsc, IsUnmovedByMalformedAndRandomDatagrams) {
    Client client;
    ASSERT_TRUE(client.runtime.connect());
    for (const auto& datagram : hostileDatagrams()) {
        client.daemon.sendBytes(datagram);
        // Polling after each datagram has it handled before the next is sent, and the connection
        // must survive it.
        ASSERT_TRUE(client.runtime.poll(10));
    }

    client.daemon.key(7, 7, true);
    ASSERT_TRUE(client.pollsUntil([&] { return !client.log.keys().empty(); }));
    // Comparing the whole log shows that none of the datagrams passed as a key.
    EXPECT_EQ(client.log.keys(), (Keys{{7, 7, true}}));
    client.runtime.sendLevelMap8x8(0, 0, {});
    // The address also shows that the broken prefix message left /monome in use.
    EXPECT_TRUE(waitUntil([&] { return client.daemon.receivedCount("/monome/grid/led/level/map") == 1; }));
}

} // namespace
} // namespace vorn::test
