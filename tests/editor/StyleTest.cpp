#include "editor/style/EditorLookAndFeel.h"
#include "editor/style/Fonts.h"
#include "editor/style/Icons.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace vorn::ui;
using namespace vorn_editor_detail;

TEST(Icons, AreOutlinesThatFillTheUnitSquare) {
    const vorn::test::LogCapture log;
    const Icons icons;
    for (const juce::Path* icon :
         {&icons.sun, &icons.moon, &icons.smile, &icons.maximize, &icons.minimize, &icons.runtimeWeb, &icons.grid,
          &icons.play, &icons.stop, &icons.fastForward, &icons.rewind, &icons.record, &icons.close}) {
        EXPECT_LT(icon->getBounds().getTopLeft().getDistanceFromOrigin(), 1e-4f);
        EXPECT_LT(icon->getBounds().getBottomRight().getDistanceFrom({1.0f, 1.0f}), 1e-4f);
    }
    EXPECT_FALSE(icons.record.contains(0.5f, 0.5f, 0.001f));
    EXPECT_TRUE(icons.record.contains(0.5f, 0.04f, 0.001f));
    EXPECT_TRUE(log.lines().empty());
}

TEST(Icons, ThatCannotBeMadeAreEmptyAndLogged) {
    const vorn::test::LogCapture log;
    EXPECT_TRUE(loadSvgPathByOriginalFilename("none.svg").isEmpty());
    EXPECT_TRUE(featherStrokePath(parseSvgPath("", "blank")).isEmpty());
    EXPECT_TRUE(parseSvgPath("?", "odd").isEmpty());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"[theme] missing svg resource none.svg",
                                                     "[theme] missing icon path data for blank",
                                                     "[theme] failed to parse icon odd"}));
}

TEST(Fonts, ArePoppinsEvenAfterAnotherEditorHasGone) {
    const EditorLookAndFeel look(0.68f);
    { const EditorLookAndFeel other(1.0f); }

    EXPECT_EQ(look.font(20.0f).getTypefacePtr()->getName(), "Poppins");
    EXPECT_EQ(juce::Font(juce::FontOptions(13.0f)).getTypefacePtr()->getName(), "Poppins");
    EXPECT_FLOAT_EQ(look.font(20.0f).getHeight(), 16.8f);
    EXPECT_FLOAT_EQ(look.font(8.0f).getHeight(), 10.0f);
    EXPECT_EQ(loadTypefaceByOriginalFilename("poppins-regular.ttf"), nullptr);
}
