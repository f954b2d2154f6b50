#pragma once

#include <stdexcept>
#include <string>

namespace zelk {

enum class RuntimeStartErrorCode { Other = 0, AddressInUse = 1 };

/// The server could not listen or accept on the port that it was given.
class RuntimeStartError : public std::runtime_error {
public:
    RuntimeStartError(RuntimeStartErrorCode code, const std::string& message)
        : std::runtime_error(message), errorCode(code) {}

    RuntimeStartErrorCode code() const noexcept { return errorCode; }

    /// Something else listens there, so another port is worth trying.
    bool isAddressInUse() const noexcept { return errorCode == RuntimeStartErrorCode::AddressInUse; }

private:
    RuntimeStartErrorCode errorCode;
};

} // namespace zelk
