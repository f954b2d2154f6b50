/*
 * Checks the helpers that read and write JSON through juce::var. A value of the wrong kind gives
 * the default and is not converted, and a strict read that fails leaves its output alone. Written
 * text must parse again, even with numbers at the limits of a double.
 */
#include "state/JsonAccessors.h"

#include <gtest/gtest.h>

#include <limits>

using namespace session_archive_json;

TEST(JsonAccessors, ConvertNothingFromAnotherKind) {
    const auto object = juce::JSON::parse(R"({"int": 1, "big": 5000000000, "real": 2.5, "flag": true, "text": "3"})");

    EXPECT_EQ(getNumberOrDefault(object, "int", -1.0), 1.0);
    // Too large for 32 bits, so the parser gives a 64-bit integer, which has to count as a number
    // too.
    EXPECT_EQ(getNumberOrDefault(object, "big", -1.0), 5e9);
    EXPECT_EQ(getNumberOrDefault(object, "real", -1.0), 2.5);
    // Int differs from int only in case, so names must match exactly.
    for (const char* name : {"flag", "text", "Int", "absent"})
        EXPECT_EQ(getNumberOrDefault(object, name, -1.0), -1.0) << name;

    EXPECT_TRUE(getBoolOrDefault(object, "flag", false));
    EXPECT_FALSE(getBoolOrDefault(object, "int", false));
    EXPECT_EQ(getStringOrDefault(object, "text", "none"), "3");
    EXPECT_EQ(getStringOrDefault(object, "int", "none"), "none");

    for (const auto& noObject : {juce::JSON::parse("[1]"), juce::var("int"), juce::var()}) {
        EXPECT_TRUE(getObjectProperty(noObject, "int").isVoid());
        EXPECT_EQ(getNumberOrDefault(noObject, "int", -1.0), -1.0);
    }
}

TEST(JsonAccessors, StrictUnsignedTakesOnlyWholeNumbersThatFit) {
    for (const juce::var& value : {juce::var(0), juce::var(7.0), juce::var(juce::int64{4294967295})}) {
        std::uint32_t out = 99;
        EXPECT_TRUE(varToUInt32Strict(value, out));
        EXPECT_EQ(out, static_cast<juce::int64>(value));
    }

    // The second value is one more than the largest that fits. A cast would turn true and the text
    // into numbers; the strict read goes by kind.
    const juce::var refused[] = {-1, juce::int64{4294967296}, 2.5, std::numeric_limits<double>::quiet_NaN(), true, "7",
                                 {}};
    for (const auto& value : refused) {
        std::uint32_t out = 99;
        EXPECT_FALSE(varToUInt32Strict(value, out)) << value.toString();
        EXPECT_EQ(out, 99u);
    }
}

// A script can give an LFO such a period, and one number that does not parse would cost the whole document.
TEST(JsonAccessors, WriteTheLargestNumbersSoThatTheyCanBeRead) {
    constexpr double kLargest = std::numeric_limits<double>::max();
    const juce::var object = makeObjectVar({{"periods", juce::Array<juce::var>{kLargest, -kLargest, 2.5}}});

    for (const juce::String& text : {toSingleLineJson(object), toIndentedJson(object)}) {
        const juce::var periods = parseJson(text.toStdString())["periods"];
        ASSERT_EQ(periods.size(), 3) << text;
        // The largest double is about 1.8e308, so the bound forgives digits lost in the text but
        // not a lost exponent.
        EXPECT_GE(static_cast<double>(periods[0]), 1e308);
        EXPECT_LE(static_cast<double>(periods[1]), -1e308);
        EXPECT_EQ(static_cast<double>(periods[2]), 2.5);
    }
}
