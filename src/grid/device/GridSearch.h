#pragma once

#include <filesystem>
#include <string>

namespace vorn::monome {

/// Where grids are looked for.
struct GridSearch {
    /// The serialosc daemon's UDP port on the loopback address.
    int serialOscPort = 12002;
    std::filesystem::path deviceDirectory = "/dev";
    std::string serialLibrary = "libmonome.so.1";

    /// What new plug-in instances use. Change it only on the thread that creates them.
    static GridSearch& processDefault() {
        static GridSearch search;
        return search;
    }
};

} // namespace vorn::monome
