#pragma once

#include "processor/Gate.h"
#include "processor/loops/LoopAudioStore.h"
#include "support/DebugSwitch.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

namespace vorn::ui {

struct FooterWaveformPreview {
    std::array<float, 2048> samples{}; ///< The left channel of the whole buffer, scaled to a peak of 1.
    float loopStartFraction = 0.0f;
    float loopEndFraction = 1.0f;
};

/// The audio may be being recorded meanwhile.
FooterWaveformPreview buildFooterWaveformPreview(const LoopAudio& audio, const LoopView& loop);

/// The selected loop's audio in the footer, with its window and its play heads underneath: small and whole, or tall
/// and the window alone. Message thread; it takes no lock that audio needs.
class FooterWaveform {
public:
    FooterWaveform(const Gate& gate, const LoopAudioStore& store);

    /// Once per tick. Another loop shows at once; the same one is read again every 50 ms.
    void refresh(std::optional<VoiceHandle> selection, double nowSeconds);

    void setColumn(juce::Rectangle<int> footerColumn) { column = footerColumn; }

    /// Switches between the two sizes when the point is on the waveform, and says whether it was.
    bool toggleIfAt(juce::Point<int> position);

    /// All that `draw` covers; empty while there is nothing to show.
    juce::Rectangle<int> drawnArea() const;
    void draw(juce::Graphics& g, juce::Colour colour) const;

private:
    std::optional<juce::Rectangle<int>> box() const;
    juce::Range<float> windowColumns(juce::Rectangle<int> area) const;
    void drawBars(juce::Graphics& g, juce::Rectangle<int> area) const;
    void logIfAsked(const LoopView& loop, double nowSeconds);

    const Gate& gate;
    const LoopAudioStore& store;
    const bool logsGeometry = isDebugSwitchOn("VORN_DEBUG_FOOTER_WAVEFORM");
    juce::Rectangle<int> column;
    bool expanded = false;
    std::optional<VoiceHandle> shownLoop;
    FooterWaveformPreview preview;
    double nextRefreshSeconds = 0.0;
    double nextLogSeconds = 0.0;
};

} // namespace vorn::ui
