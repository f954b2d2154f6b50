#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace vorn {

/// Shows a decoder the format and the samples of a WAV file, and every other chunk as padding. JUCE reads markers,
/// labels and XML on trust: a file that is cut short in its labels keeps it reading for ever. Other files pass as
/// they are.
class WavSoundStream final : public juce::InputStream {
public:
    explicit WavSoundStream(std::unique_ptr<juce::InputStream> file);

    int read(void* destination, int maxBytes) override;
    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition(juce::int64 position) override { return source->setPosition(position); }
    bool isExhausted() override { return source->isExhausted(); }

private:
    std::unique_ptr<juce::InputStream> source;
    std::vector<juce::int64> hiddenChunks; ///< Where their names lie, in ascending order.
};

} // namespace vorn
