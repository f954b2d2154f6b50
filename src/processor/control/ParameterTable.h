#pragma once

#include "engine/ParameterRanges.h"
#include "processor/control/ControlState.h"
#include "processor/control/ParameterId.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

namespace vorn::control {

/// A member of `Record`, read and written as a double whether it holds a number, a mode or a flag.
template <typename Record>
class Field {
public:
    constexpr Field() = default;
    constexpr Field(double Record::*member) : number(member) {}
    constexpr Field(int Record::*member) : mode(member) {}
    constexpr Field(bool Record::*member) : flag(member) {}

    constexpr bool isNumber() const { return number != nullptr; }
    constexpr bool isMode() const { return mode != nullptr; }
    constexpr bool isFlag() const { return flag != nullptr; }
    constexpr bool exists() const { return isNumber() || isMode() || isFlag(); }

    double get(const Record& record) const { return number ? record.*number : mode ? record.*mode : record.*flag; }

    /// A mode takes the nearest integer, halves going to the even one; a flag is set from 0.5 up.
    void set(Record& record, double value) const {
        constexpr double kIntegerLimit = 1e9;
        if (number)
            record.*number = value;
        else if (mode)
            record.*mode = static_cast<int>(std::lrint(std::clamp(value, -kIntegerLimit, kIntegerLimit)));
        else
            record.*flag = value >= 0.5;
    }

private:
    double Record::*number = nullptr;
    int Record::*mode = nullptr;
    bool Record::*flag = nullptr;
};

/// A value's name in each of the three JSON formats.
struct JsonKeys {
    const char* controlState = nullptr;
    const char* archive = nullptr;
    const char* preset = nullptr;
};

/// What the performer sees of a parameter. The bass frequency is edited as a MIDI note number.
struct ParameterSpec {
    ParameterId id;
    const char* label;
    ParameterRange range; ///< For a loop's start and length, what the host offers; the panel goes by the buffer.
    double step;
};

struct HostParameterSpec {
    int index; ///< Its place in the host's list.
    const char* id;
    float interval;
    const char* name = nullptr; ///< Where it is not the label.
};

struct LoopParameterSpec : ParameterSpec {
    Field<ImportLoopParams> field;
    HostParameterSpec host;
    JsonKeys keys;
};

/// The preset and the Global LFO switch belong to the panel, and have no field.
struct GlobalParameterSpec : ParameterSpec {
    Field<RuntimeGlobalUiState> field;
    JsonKeys keys;
};

/// Every loop parameter but the input routes, in the order of the JSON formats.
std::span<const LoopParameterSpec> loopParameterSpecs();

/// Every global parameter, those with a field in the order of the control-state document.
std::span<const GlobalParameterSpec> globalParameterSpecs();

/// The input routes share one row, whose label and host id want a number after them, and whose keys name the array.
const LoopParameterSpec& loopParameterSpec(ParameterId id);
const GlobalParameterSpec& globalParameterSpec(ParameterId id);
const ParameterSpec& parameterSpec(ParameterId id);

/// A loop parameter's place in the host's list.
int hostParameterIndex(ParameterId id);

/// Modes and switches are discrete: an LFO on one is never evaluated.
bool isDiscrete(ParameterId id);

/// The number of the loop that an input route of `loop` listens to; empty for every other id.
template <typename Entry>
std::optional<int> routeSourceLoopNumber(const LoopList<Entry>& loops, VoiceHandle loop, ParameterId id) {
    return isInputRoute(id) ? loops.routingSourceLoopNumberForSlot(loop, inputSlotOf(id)) : std::nullopt;
}

/// In the unit that the performer edits. An input route without a source loop reads as 0.
double loopParameterValue(const ImportLoopParams& params, ParameterId id, std::optional<int> sourceLoopNumber = {});

/// From the unit that the performer edits, without limiting. An input route without a source loop is ignored.
void setLoopParameterValue(ImportLoopParams& params, ParameterId id, double value,
                           std::optional<int> sourceLoopNumber = {});

/// Brings modes, input percentages and the keep filter into their ranges, and turns an infinite volume into a finite
/// one. Any other value that is not finite is taken from `fallback`. The engine limits the rest as it applies them.
void limitLoopParams(ImportLoopParams& params, const ImportLoopParams& fallback = {});

/// The same for the modes, tempo, threshold and levels of the instrument. The tempo becomes a whole number.
void limitGlobalValues(RuntimeGlobalUiState& values, const RuntimeGlobalUiState& fallback = {});

} // namespace vorn::control
