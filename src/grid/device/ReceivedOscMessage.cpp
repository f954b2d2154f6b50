/*
 * Decodes one datagram into an address, its type tags and one argument per tag, or into nothing.
 * FieldReader walks the datagram from front to back and remembers a failure, so decode() can read
 * field after field and ask once at the end whether all of it fitted. The reader only views the
 * datagram, while the message owns copies of its texts.
 */
#include "grid/device/ReceivedOscMessage.h"

#include <juce_core/juce_core.h>

namespace vorn::monome {
namespace {

/// Reads OSC's four-byte-aligned fields. After a read that fails, the rest yield nothing.
class FieldReader {
public:
    explicit FieldReader(std::string_view datagram) : rest(datagram) {}

    std::string_view bytes(std::size_t count) {
        // A field takes up whole words: for 5 bytes, 8 are removed. The count is checked as well
        // as the padded size, since rounding up can wrap to 0 where size_t has 32 bits.
        const std::size_t padded = (count + kAlignment - 1) / kAlignment * kAlignment;
        if (count > rest.size() || padded > rest.size())
            return fail();
        const auto field = rest.substr(0, count);
        rest.remove_prefix(padded);
        return field;
    }

    std::uint32_t word() {
        std::uint32_t value = 0;
        for (const char byte : bytes(sizeof value))
            value = value << 8 | static_cast<std::uint8_t>(byte);
        return value;
    }

    std::string text() {
        const auto length = rest.find('\0');
        if (length == rest.npos || !juce::CharPointer_UTF8::isValidString(rest.data(), static_cast<int>(length)))
            return std::string(fail());
        return std::string(bytes(length + 1).substr(0, length));
    }

    // fail() empties the rest too, so an empty rest alone does not prove success.
    bool endedCleanly() const { return !failed && rest.empty(); }

private:
    static constexpr std::size_t kAlignment = 4;

    std::string_view fail() {
        failed = true;
        return rest = {};
    }

    std::string_view rest;
    bool failed = false;
};

} // namespace

std::optional<ReceivedOscMessage> ReceivedOscMessage::decode(std::string_view datagram) {
    FieldReader reader(datagram);
    ReceivedOscMessage message;
    message.address = reader.text();
    const auto tags = reader.text();
    if (!message.address.starts_with('/') || !tags.starts_with(','))
        return std::nullopt;

    message.types = tags.substr(1);
    for (const char type : message.types) {
        // Each tag adds an entry, kept or not, so that an argument has the same index as its tag.
        auto& argument = message.arguments.emplace_back();
        if (type == 'i')
            argument = static_cast<std::int32_t>(reader.word());
        else if (type == 's')
            argument = reader.text();
        else if (type == 'f' || type == 'r')
            reader.word();
        else if (type == 'b')
            reader.bytes(reader.word());
        else
            return std::nullopt;
    }
    return reader.endedCleanly() ? std::optional(std::move(message)) : std::nullopt;
}

} // namespace vorn::monome
