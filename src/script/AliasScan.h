#pragma once

#include <optional>
#include <string_view>

namespace zelk {

/// The name that a local was assigned from, judged by the lines of `code` that declare it: the last of the form
/// `local name = table.field` or `local name = table:method`, or else the first of the form `local name = table`.
/// Takes time in proportion to the code, whatever that holds.
std::optional<std::string_view> findAliasTarget(std::string_view code, std::string_view name);

constexpr bool isDigit(char byte) {
    return byte >= '0' && byte <= '9';
}

constexpr bool isNameByte(char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || isDigit(byte) || byte == '_';
}

} // namespace zelk
