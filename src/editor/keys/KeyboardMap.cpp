/*
 * Offers a key press to the function keys, the letters and digits, the panel's letters and then
 * the bare key codes, and stops at the first that takes it. Deleting, clearing, saving and loading
 * only start a hold; updateActionFeedbackHold() has to run regularly for that hold to finish, and
 * carryOut() then performs the action. The press and the updates read the same processor clock, so
 * their times can be compared.
 */
#include "editor/keys/KeyboardMap.h"

#include "processor/VORNProcessor.h"

namespace vorn::ui {
namespace {

using juce::KeyPress;
using panel::LfoAdjustTarget;

constexpr int kCutsPerLoop = 8;

} // namespace

KeyboardMap::KeyboardMap(VORNProcessor& owner, LoopManager& loops, TapeTransport& tapeTransport,
                         panel::ParameterPanel& parameterPanel, ActionRingFeedback& actionRing,
                         HoldToConfirm::IsKeyDown isKeyDown)
    : processor(owner), loopManager(loops), transport(tapeTransport), parameters(parameterPanel), ring(actionRing),
      holds(actionRing, std::move(isKeyDown)) {}

bool KeyboardMap::keyPressed(const KeyPress& key) {
    // The grid or a script may have chosen another loop since the last tick.
    loopManager.reconcileLoops();
    parameters.footer().ensureSelectedParameterVisible();

    const int keyCode = key.getKeyCode();
    if (keyCode >= KeyPress::F1Key && keyCode <= KeyPress::F12Key) {
        // F1 gives position 0. The key is used up even when no loop has that position.
        selectLoopAt(static_cast<std::size_t>(keyCode - KeyPress::F1Key));
        return true;
    }
    const juce::juce_wchar character = juce::CharacterFunctions::toLowerCase(key.getTextCharacter());
    // The order counts: a panel step that returns false falls through to the key codes, and those
    // are tried only without a modifier, so Shift with the left arrow goes to the host.
    return handleCharacter(character) || handlePanelCharacter(character) ||
           (!key.getModifiers().isAnyModifierKeyDown() && handleUnmodifiedKey(keyCode));
}

bool KeyboardMap::handleCharacter(juce::juce_wchar character) {
    // '3' cuts to 3 / 8 = 0.375; '8' and '9' are not taken here.
    if (character >= '0' && character < '0' + kCutsPerLoop) {
        transport.cutTo(static_cast<double>(character - '0') / kCutsPerLoop);
        return true;
    }
    switch (character) {
    case 'r':
        transport.record();
        return true;
    case 'p':
        transport.togglePlay();
        return true;
    case 'n':
        selectIfMade(processor.loops().createLoop());
        return true;
    case 'c':
        // With nothing selected the earlier copy source stays.
        if (loopManager.hasSelectedLoop())
            copySourceLoop = loopManager.getSelectedLoopHandle();
        return true;
    case 'v':
        pasteLoop();
        return true;
    case 't':
        onThemeKey();
        return true;
    case 'h':
        onHelpKey();
        return true;
    case 'z':
        return startHold(ActionHoldKind::SavePreset);
    case 'o':
        return startHold(ActionHoldKind::SaveSessionArchive);
    case 'i':
        return startHold(ActionHoldKind::LoadSessionArchive);
    case 'x':
        return startHoldOnSelectedLoop(ActionHoldKind::ClearLoopAudio);
    default:
        return false;
    }
}

bool KeyboardMap::handlePanelCharacter(juce::juce_wchar character) {
    if (character == 'q' || character == 'a')
        return parameters.stepSelectedParameterLfo(LfoAdjustTarget::Min, character == 'q' ? 1 : -1);
    if (character == 'w' || character == 's')
        return parameters.stepSelectedParameterLfo(LfoAdjustTarget::Max, character == 'w' ? 1 : -1);
    if (character == 'l')
        parameters.toggleSelectedParameterLfo();
    return character == 'l';
}

bool KeyboardMap::handleUnmodifiedKey(int keyCode) {
    if (keyCode == KeyPress::spaceKey)
        transport.togglePlay();
    else if (keyCode == KeyPress::leftKey || keyCode == KeyPress::rightKey)
        parameters.advanceSelectedParameter(keyCode == KeyPress::rightKey ? 1 : -1);
    else if (keyCode == KeyPress::upKey || keyCode == KeyPress::downKey)
        parameters.stepSelectedParameter(keyCode == KeyPress::upKey ? 1 : -1);
    else if (keyCode == KeyPress::deleteKey || keyCode == KeyPress::backspaceKey)
        return startHoldOnSelectedLoop(ActionHoldKind::DeleteLoop);
    else
        return false;
    return true;
}

void KeyboardMap::selectLoopAt(std::size_t position) {
    if (const std::vector<VoiceHandle> loops = processor.getLoopHandles(); position < loops.size())
        loopManager.selectLoop(loops[position]);
}

void KeyboardMap::selectIfMade(std::optional<VoiceHandle> loop) {
    if (loop)
        loopManager.selectLoop(*loop);
}

void KeyboardMap::pasteLoop() {
    const auto copy = copySourceLoop ? processor.loops().duplicateLoop(*copySourceLoop) : std::nullopt;
    // The next paste copies this copy: after c on A, the first v makes B from A and the second
    // makes C from B. A failed copy leaves source and selection as they were.
    if (copy)
        copySourceLoop = copy;
    selectIfMade(copy);
}

bool KeyboardMap::startHold(ActionHoldKind kind) {
    // No loop is named, so the target stays kInvalidVoiceHandle and the hold works with nothing
    // selected.
    holds.press({kind}, processor.clock()());
    return true;
}

bool KeyboardMap::startHoldOnSelectedLoop(ActionHoldKind kind) {
    // The loop is fixed at the press. If the selection changes before the hold is confirmed, a
    // repeat of the key starts a new hold for the new loop. With none selected the key is not
    // taken.
    const std::optional<VoiceHandle> loop = loopManager.getSelectedLoopHandle();
    if (loop)
        holds.press({kind, *loop}, processor.clock()());
    return loop.has_value();
}

void KeyboardMap::updateActionFeedbackHold() {
    if (const auto action = holds.update(processor.clock()()))
        carryOut(*action);
}

void KeyboardMap::carryOut(HoldToConfirm::Action action) {
    // Only the actions that give a success flag report on the ring; the session cases return after
    // calling their prompt.
    const auto show = [&](bool succeeded) {
        using Kind = ActionRingFeedback::ResultKind;
        ring.showResult(wordsOf(action.kind), succeeded ? Kind::Success : Kind::Failure);
    };
    switch (action.kind) {
    case ActionHoldKind::SavePreset:
        return show(parameters.presets().appendCurrentStateAsPreset());
    case ActionHoldKind::DeleteLoop:
        return show(processor.loops().deleteLoop(action.target));
    case ActionHoldKind::ClearLoopAudio:
        return show(clearLoopAudio(action.target));
    case ActionHoldKind::SaveSessionArchive:
        return parameters.promptSaveSessionArchive();
    case ActionHoldKind::LoadSessionArchive:
        return parameters.promptLoadSessionArchive();
    case ActionHoldKind::None:
        return;
    }
}

bool KeyboardMap::clearLoopAudio(VoiceHandle loop) {
    {
        // The braces end the hold before the audio is cleared, so recording and playback are told
        // to stop first. Both commands are sent whatever the loop is doing.
        const auto hold = processor.gate().hold();
        hold.engine().commandLoop(loop, Engine::LoopCommand::RecordOff);
        hold.engine().commandLoop(loop, Engine::LoopCommand::PlayOff);
    }
    return processor.loops().clearLoopAudio(loop).ok();
}

} // namespace vorn::ui
