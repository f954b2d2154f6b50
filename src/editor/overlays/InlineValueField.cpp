/*
 * Edits one parameter value as typed text, with the parameter panel holding the edit itself.
 * Opening asks the panel for the starting text, then styles, fills and shows the field. Return or
 * loss of focus commits the text to the panel, Escape cancels the edit, and both ways end by
 * hiding and emptying the field.
 */
#include "editor/overlays/InlineValueField.h"

namespace vorn::ui {

InlineValueField::InlineValueField(panel::ParameterPanel& parameterPanel, const EditorLookAndFeel& style)
    : parameters(parameterPanel), look(style) {
    setJustification(juce::Justification::centredRight);
    setBorder({});
    setIndents(4, 0);
    onReturnKey = [this] { commit(); };
    onFocusLost = [this] { commit(); };
    onEscapeKey = [this] {
        // The edit is cancelled before the field hides, because losing the focus also leads to
        // commit.
        parameters.cancelFooterInlineValueEdit();
        close();
    };
}

bool InlineValueField::open() {
    const std::optional<juce::String> text = parameters.beginFooterInlineValueEdit();
    if (!text)
        return false;

    const ThemePalette palette = look.palette();
    setColour(backgroundColourId, palette.background.withAlpha(0.96f));
    setColour(textColourId, palette.foreground.withAlpha(0.98f));
    setColour(highlightColourId, palette.muted.withAlpha(0.35f));
    setColour(highlightedTextColourId, palette.foreground);
    setColour(outlineColourId, palette.muted);
    setColour(focusedOutlineColourId, palette.muted);
    setColour(juce::CaretComponent::caretColourId, palette.foreground);
    setFont(look.font(20.0f));
    setText(*text, false);

    setVisible(true);
    toFront(true);
    selectAll();
    return true;
}

void InlineValueField::commit() {
    // The text must be read before close, which clears it.
    parameters.commitFooterInlineValueEdit(getText());
    close();
}

void InlineValueField::close() {
    setVisible(false);
    clear();
}

} // namespace vorn::ui
