/*
 * Holds two fixed sequences of parameter ids for the loops and two for the global values: one
 * numbers the footer's rows, the other is the order for moving through them. Lookups between row
 * and id use the first kind, and the navigation functions hand out views of the second. The arrays
 * are constants with static storage, so those views stay valid.
 */
#include "panel/rules/FooterRows.h"

#include <algorithm>
#include <array>

namespace vorn::panel {
namespace {

using control::ParameterId;
using enum ParameterId;

/// `first`, then as many consecutive ids from `next` on as make up the count.
template <std::size_t kCount>
constexpr std::array<ParameterId, kCount> continuedFrom(std::initializer_list<ParameterId> first, ParameterId next) {
    // The copy returns where it stopped and the generator fills the rest, counting up from `next`.
    // `first` must not be longer than kCount.
    std::array<ParameterId, kCount> ids{};
    std::generate(std::ranges::copy(first, ids.begin()).out, ids.end(),
                  [index = indexOf(next)]() mutable { return static_cast<ParameterId>(index++); });
    return ids;
}

// clang-format off
constexpr auto kLoopFooterParameterIds = continuedFrom<kLoopRowCount>(
    {Volume, Pan, Rate, LoopStart, LoopLength, FadeTime, RecordNew, RecordKeep}, ReverbSend);

// The place in this list is the row number, so inserting or moving an id changes what a stored
// number means.
constexpr std::array<ParameterId, kGlobalRowCount> kGlobalFooterParameterIds = {
    Preset, QuantizeResolution, GlobalLfo, RecordChain, RecordThreshold, QuantizeBpm, InputLevel, DryLevel, WetLevel,
    ReverbPredelay, ReverbInput, ReverbInputLowpass, ReverbInputHighpass, ReverbDamping, ReverbModFrequency,
    ReverbModDepth, RateScale, RecordTruncation, ReverbShimmer};

constexpr auto kLoopOrder = continuedFrom<kLoopRowCount>(
    {Volume, Pan, Rate, LoopStart, LoopLength, FadeTime,
     RecordNew, RecordKeep, RecordKeepFrequency, ResetEvery, ResetTo, ReverbSend,
     TapeStop, TapeBias, TapeGain, BassFrequency, BassBoost, BassQ,
     PostLowpass, PostLowpassQ, PostHighpass, PostHighpassQ, NoteMode, NoteAttack,
     NoteDecay, NoteSustain, NoteRelease, NoteStart, DawSync, MidiChannel,
     RecordMode, InputLive},
    FirstInputLoop);

constexpr std::array<ParameterId, kGlobalRowCount> kGlobalOrder = {
    Preset, QuantizeResolution, QuantizeBpm, GlobalLfo, RecordChain, RecordTruncation,
    RecordThreshold, InputLevel, DryLevel, WetLevel, ReverbPredelay, ReverbInput,
    ReverbInputLowpass, ReverbInputHighpass, ReverbDamping, ReverbModFrequency, ReverbModDepth, ReverbShimmer,
    RateScale};
// clang-format on

static_assert(std::ranges::is_permutation(kLoopOrder, kLoopFooterParameterIds));
// A list with too few entries would end in ids of value 0; the build stops unless both lists hold
// the same ids equally often.
static_assert(std::ranges::is_permutation(kGlobalOrder, kGlobalFooterParameterIds));

// Negative rows become 0. `rows` must not be empty, or the subtraction would wrap round.
ParameterId idAt(std::span<const ParameterId> rows, int row) {
    return rows[std::min(static_cast<std::size_t>(std::max(row, 0)), rows.size() - 1)];
}

// An id that is not among the rows gives their count.
int rowOf(std::span<const ParameterId> rows, ParameterId id) {
    return static_cast<int>(std::ranges::find(rows, id) - rows.begin());
}

} // namespace

ParameterId loopFooterParameterToParameterId(int row) {
    return idAt(kLoopFooterParameterIds, row);
}

ParameterId globalFooterParameterToParameterId(int row) {
    return idAt(kGlobalFooterParameterIds, row);
}

int footerRowOf(ParameterId id) {
    return isLoopParameter(id) ? rowOf(kLoopFooterParameterIds, id) : rowOf(kGlobalFooterParameterIds, id);
}

std::span<const ParameterId> loopFooterNavigationOrder() {
    return kLoopOrder;
}

std::span<const ParameterId> globalFooterNavigationOrder() {
    return kGlobalOrder;
}

} // namespace vorn::panel
