#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorn::monome {

/// An OSC 1.0 message from a peer. JUCE's decoder reads past the end of some malformed addresses and recurses
/// through nested bundles, so datagrams that anybody may send are decoded here.
struct ReceivedOscMessage {
    /// Empty for a bundle, and for anything malformed, text that is not UTF-8 included.
    static std::optional<ReceivedOscMessage> decode(std::string_view datagram);

    /// Whether the arguments begin with these type tags.
    bool startsWithTypes(std::string_view tags) const { return types.starts_with(tags); }

    std::int32_t intAt(std::size_t index) const { return std::get<std::int32_t>(arguments[index]); }
    const std::string& textAt(std::size_t index) const { return std::get<std::string>(arguments[index]); }

    std::string address;
    std::string types;
    /// Only the values of integers and texts are kept.
    std::vector<std::variant<std::monostate, std::int32_t, std::string>> arguments;
};

} // namespace vorn::monome
