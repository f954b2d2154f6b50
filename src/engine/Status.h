#pragma once

#include <cstdint>

namespace vorn {

enum class StatusCode : std::uint8_t {
    Ok,
    InvalidArgument,  ///< NaN, out of its domain, or a window that does not fit the buffer
    InvalidVoiceId,   ///< names no live loop
    CapacityExceeded, ///< every slot is taken
    NullPointer,
    QueueOverflow,
    InvalidState, ///< not initialised, or the operation means nothing now
};

/// The outcome of an engine operation. Nothing is thrown across the engine's interface.
struct Status {
    constexpr Status(StatusCode statusCode = StatusCode::Ok) : code(statusCode) {}

    constexpr bool ok() const { return code == StatusCode::Ok; }
    constexpr bool operator==(const Status&) const = default;

    StatusCode code;
};

constexpr Status makeStatus(StatusCode code) {
    return code;
}

/// The outcome of a query. The value is meaningful only when the status is Ok.
template <typename Value>
struct Result {
    constexpr bool ok() const { return status.ok(); }

    Status status;
    Value value{};
};

constexpr const char* statusCodeToString(StatusCode code) {
    switch (code) {
    case StatusCode::Ok:
        return "Ok";
    case StatusCode::InvalidArgument:
        return "InvalidArgument";
    case StatusCode::InvalidVoiceId:
        return "InvalidVoiceId";
    case StatusCode::CapacityExceeded:
        return "CapacityExceeded";
    case StatusCode::NullPointer:
        return "NullPointer";
    case StatusCode::QueueOverflow:
        return "QueueOverflow";
    case StatusCode::InvalidState:
        return "InvalidState";
    }
    return "UnknownStatus";
}

} // namespace vorn
