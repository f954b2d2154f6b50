#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vorn {

/// How much of each block's time the callback takes. With "VORN_DEBUG_OVERRUNS" it reports blocks that took longer.
class LoadMeter {
public:
    /// Times one block, on the audio thread.
    class Measurement {
    public:
        Measurement(LoadMeter& meter, int frames);
        ~Measurement();

    private:
        LoadMeter& owner;
        int blockFrames;
        double startSeconds;
        juce::AudioProcessLoadMeasurer::ScopedTimer timer;
    };

    LoadMeter();

    void prepare(double hostSampleRate, int blockFrames);

    /// 0 to 1. Any thread.
    double getLoadAsProportion() const { return loadMeasurer.getLoadAsProportion(); }

private:
    void reportIfOverrun(int frames, double startSeconds);

    juce::AudioProcessLoadMeasurer loadMeasurer;
    const bool reportsOverruns;
    double sampleRate;
    double overrunNextReportSeconds = 0.0;
};

} // namespace vorn
