#pragma once

#include <juce_core/juce_core.h>

class VORNProcessor;

namespace vorn {

/// Where the application keeps its performance from one run to the next, in the bytes that a host would keep. Both
/// operations wait for a save by another process, and fail with a text that is meant for the user. Message thread.
class PerformanceFile {
public:
    /// In the settings directory.
    static juce::File usualLocation();

    explicit PerformanceFile(juce::File location = usualLocation());

    /// Without a file there is nothing to do. One that cannot be restored is given another name.
    [[nodiscard]] juce::Result restore(VORNProcessor& processor);

    /// After a failure the file is as it was.
    [[nodiscard]] juce::Result save(VORNProcessor& processor);

private:
    /// Returns where the unreadable file now is.
    juce::File setAside();

    const juce::File file;
    bool holdsUnreadable = false;
};

} // namespace vorn
