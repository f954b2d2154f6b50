#include "processor/VORNProcessor.h"

/// What JUCE's VST3 and stand-alone wrappers call to make an instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() {
    return new VORNProcessor();
}
