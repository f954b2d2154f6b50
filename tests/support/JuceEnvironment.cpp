#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <optional>

namespace {

/// Starts JUCE around the tests, which makes their thread its message thread.
class JuceEnvironment final : public testing::Environment {
public:
    void SetUp() override { framework.emplace(); }
    void TearDown() override { framework.reset(); }

private:
    std::optional<juce::ScopedJuceInitialiser_GUI> framework;
};

const auto* const registration = testing::AddGlobalTestEnvironment(new JuceEnvironment);

} // namespace
