/*
 * Builds the window and routes what happens in it. The loop view fills the window and gets the
 * mouse first, handing it back through callbacks to the panel, the overlays and the footer. A
 * timer drives the rest: a tick reads the clock once, then advances the animations, copies
 * published state into the display and asks for repaints. While the gesture shield is visible, the
 * key and drop handlers turn input away, so its visibility serves as the busy flag.
 */
#include "editor/VORNEditor.h"

#include "editor/StartupPreset.h"
#include "editor/UiSettings.h"
#include "editor/header/LiveCodingLink.h"
#include "editor/overlays/PanelPainting.h"
#include "grid/GridSurface.h"
#include "processor/VORNProcessor.h"

#include <algorithm>

using namespace vorn;

namespace {

constexpr int kTickMs = 16;
constexpr int kTooltipDelayMs = 500;
constexpr int kLargestWindowSide = 4096;
constexpr const char* kVersionTooltip = "Version 1.5.0";

constexpr double kLiveCodingOffSeconds = 6.0;

// After a stall the ring and its particles go on from where they were, without a jump.
constexpr double kLongestFrameSeconds = 0.1;

} // namespace

// The initialisers run in the order of the members in the header, not in the order written here,
// so a new one may use only members declared above it. The focus test handed to `keyboard` runs
// later, at the time of a key check, when the window may have a peer.
VORNEditor::VORNEditor(VORNProcessor& owner)
    : AudioProcessorEditor(owner), instrument(owner), setup(owner.wrapperType == VORNProcessor::wrapperType_Standalone),
      load(owner.loadMeter().getLoadAsProportion()),
      helpOverlay(look, icons.close, !setup.hideControls, owner.clock()()), waveform(owner.gate(), owner.audioStore()),
      transport(owner.gate(), owner.mailbox(), owner.clock()),
      loopManager(owner.gate(), owner.mailbox(), owner.clock(), look),
      header(transport, look, icons, {setup.isStandalone, owner.isZelkRuntimeAllowedByPolicy()}),
      // A key that is let go in another window is never reported here, and would count as held for ever.
      keyboard(owner, loopManager, transport, parameters, actionRing,
               [this](int keyCode) { return windowHasFocus() && juce::KeyPress::isKeyCurrentlyDown(keyCode); }),
      tooltipWindow(this, kTooltipDelayMs) {
    look.setTheme(ui::loadThemeMode());
    setLookAndFeel(&look);
    setOpaque(true);
    setWantsKeyboardFocus(true);
    tooltipWindow.setOpaque(false); // Its corners are round.

    // The order of adding is the stacking order: the loop view lies at the back and the shield on
    // top. `addChildComponent` leaves a child hidden until something shows it.
    addAndMakeVisible(loopManager);
    addChildComponent(header);
    addChildComponent(valueField);
    addChildComponent(gestureShield);
    header.setVisible(!setup.hideControls);
    connectLoopManager();
    connectButtonsAndKeys();
    // Setting the size calls `resized()` at once, which places the children, so this comes after
    // they have been added and connected.
    setWindowSize();
    setup.reportConstruction(*this, look.textScale);

    selectFirstLoopIfNoneIsActive();
    ui::applyStartupPreset(instrument, parameters.presets());
    // Header and waveform are filled in here, so that the first paint need not wait for a tick.
    refreshHeader();
    refreshFooterWaveform(instrument.clock()());
    startTimer(kTickMs);
    juce::Logger::writeToLog(juce::String("[drop] host=") + juce::PluginHostType().getHostDescription() +
                             " wrapper=" + ui::currentWrapperName());
}

// `look` is a member and is destroyed before the Component base, which must let go of it first.
// JUCE asserts when a LookAndFeel dies while a component still uses it.
VORNEditor::~VORNEditor() {
    setLookAndFeel(nullptr);
}

void VORNEditor::connectLoopManager() {
    loopManager.onSelectionChanged = [this] { parameters.syncRuntimeDrivenUiState(); };
    loopManager.onLoopMoved = [this](double pan, double db) { parameters.syncFooterPanVolumeFromLoop(pan, db); };
    loopManager.onOutsideDrag = [this](double height) { parameters.dragSelectedParameter(height); };
    loopManager.onOutsideDragEnded = [this] { parameters.endParameterDrag(); };
    loopManager.onMouseDownIntercept = [this](const auto& event) { return interceptMouseDown(event); };
    loopManager.onMouseMove = [this](const auto& event) { updateCursorAndTooltip(event); };
}

// The theme button and the theme key get copies of the same lambda, so both take one path. Opening
// the live coding page returns a text only on failure, and that text is shown as a status.
void VORNEditor::connectButtonsAndKeys() {
    header.onClickIntercept = [this] { return helpOverlay.dismiss(); };
    header.onThemeClicked = keyboard.onThemeKey = [this] { toggleTheme(); };
    header.onLiveCodingClicked = [this] {
        if (const std::optional<juce::String> failure = ui::openLiveCodingPage(instrument))
            parameters.drops().showStatus(*failure, panel::Outcome::Failure, kLiveCodingOffSeconds);
    };
    keyboard.onHelpKey = [this] { helpOverlay.toggle(); };
}

void VORNEditor::setWindowSize() {
    setSize(setup.width, setup.height);
    if (!setup.isStandalone)
        return;
    setResizable(true, false);
    // The starting size is also the smallest. The `max` keeps the upper limit from falling below
    // it: a set-up 5000 wide gets 5000 as its largest width, not 4096.
    setResizeLimits(setup.width, setup.height, std::max(setup.width, kLargestWindowSide),
                    std::max(setup.height, kLargestWindowSide));
}

void VORNEditor::selectFirstLoopIfNoneIsActive() {
    if (const auto handles = instrument.getLoopHandles(); !loopManager.hasSelectedLoop() && !handles.empty())
        loopManager.selectLoop(handles.front());
}

void VORNEditor::refreshHeader() {
    header.refresh(instrument.grid().getConnectionState(), ui::whyLiveCodingIsOff(instrument));
}

// The theme belongs to this editor's own `look`. Another editor that is already open keeps its
// theme and sees the saved one only when it is built anew.
void VORNEditor::toggleTheme() {
    look.setTheme(ui::nextTheme(look.theme()));
    refreshHeader();
    repaint();
    ui::saveThemeMode(look.theme());
}

// Worked out afresh from the current size for placing, hit tests and repaints alike, so that these
// agree after a resize.
panel::FooterTextLayout VORNEditor::footerLayout() const {
    return panel::computeFooterTextLayout(getWidth(), getHeight());
}

void VORNEditor::resized() {
    const panel::FooterTextLayout footer = footerLayout();
    loopManager.setBounds(getLocalBounds());
    header.setBounds(getLocalBounds().removeFromTop(ui::HeaderButtons::kHeight));
    helpOverlay.setWindowBounds(getLocalBounds());
    waveform.setColumn(footer.middleColumn);
    actionRing.placeIn(footer.rightColumn);
    valueField.setBounds(panel::inlineValueEditorBounds(footer.valueLineBounds));
    parameters.ctrlOverlay().updateCellBounds(getWidth(), getHeight());
    gestureShield.setBounds(getLocalBounds());
}

void VORNEditor::paint(juce::Graphics& g) {
    g.fillAll(look.palette().background);
}

// The loop view covers the whole window, so the footer, status and help are drawn after the
// children. Later calls lie on top: help covers the status, and the Ctrl overlay covers both.
void VORNEditor::paintOverChildren(juce::Graphics& g) {
    if (setup.hideControls)
        return;

    const auto selected = loopManager.getSelectedLoopHandle();
    // Stays empty without a selection, and also when the published view has no number for the
    // handle.
    const auto loopNumber = selected ? instrument.gate().view()->loops.loopNumberForHandle(*selected) : std::nullopt;
    load.draw(g, look, getLocalBounds());
    ui::drawFooterText(g, look, getLocalBounds(), parameters, loopNumber);
    waveform.draw(g, look.palette().foreground);
    actionRing.draw(g, look);
    if (const auto& status = parameters.drops().status())
        ui::drawDropStatus(g, look, getLocalBounds(), *status);
    // Drawn after the drop status and in the same place, so a busy message wins when both are
    // present.
    if (busyMessage.isNotEmpty())
        ui::drawDropStatus(g, look, getLocalBounds(), {.text = busyMessage});
    helpOverlay.draw(g);
    ui::drawCtrlOverlay(g, look, parameters);
}

void VORNEditor::timerCallback() {
    // Must come before `animateActionRing`, which fills in `lastTickSeconds`; after that no tick
    // looks like the first.
    if (!lastTickSeconds)
        ui::WindowSetup::reportFirstTick(*this);

    const double nowSeconds = instrument.clock()();
    setup.restoreLostWindowSize(*this);
    animateActionRing(nowSeconds);
    refreshHeader();
    if (load.update(instrument.loadMeter().getLoadAsProportion()))
        repaint(ui::LoadDisplay::boundsIn(getLocalBounds()));
    parameters.syncRuntimeDrivenUiState();
    refreshFooterWaveform(nowSeconds);
    animateHelp(nowSeconds);
    updateCtrlParamOverlayState();
}

void VORNEditor::animateActionRing(double nowSeconds) {
    // The first tick has no predecessor and counts as a frame of 0 s. From 10.000 to 10.016 gives
    // 0.016 s; a gap of 3 s is cut to 0.1 s below, and a clock that steps back gives 0.
    const double frameSeconds = nowSeconds - std::exchange(lastTickSeconds, nowSeconds).value_or(nowSeconds);
    // Asked beforehand, so that the last frame is wiped too.
    if (actionRing.isAnimating())
        repaint();
    keyboard.updateActionFeedbackHold();
    actionRing.advance(static_cast<float>(std::clamp(frameSeconds, 0.0, kLongestFrameSeconds)));
}

void VORNEditor::animateHelp(double nowSeconds) {
    if (!helpOverlay.advance(nowSeconds))
        return;
    repaint();
    // The pointer may still be the hand from the close button, and without a mouse move nothing
    // else would reset it.
    if (!helpOverlay.isShowing())
        loopManager.setMouseCursor(juce::MouseCursor::NormalCursor);
}

void VORNEditor::refreshFooterWaveform(double nowSeconds) {
    const juce::Rectangle<int> before = waveform.drawnArea();
    waveform.refresh(setup.hideControls ? std::nullopt : loopManager.getSelectedLoopHandle(), nowSeconds);
    // Joins the old and the new area, so that a waveform that shrinks, moves or vanishes is wiped
    // where it was.
    repaint(before.getUnion(waveform.drawnArea()));
}

// False as long as the window has no peer, that is, before it is on the desktop.
bool VORNEditor::windowHasFocus() const {
    return getPeer() && getPeer()->isFocused();
}

void VORNEditor::focusGained(FocusChangeType) {
    forgetModifiersReleasedElsewhere();
}

void VORNEditor::focusOfChildComponentChanged(FocusChangeType) {
    // This is also called when a child loses the focus. Only when the focus is now somewhere in
    // this editor may the modifiers be reset.
    if (hasKeyboardFocus(true))
        forgetModifiersReleasedElsewhere();
}

void VORNEditor::forgetModifiersReleasedElsewhere() {
    // A modifier that is let go in another window is never reported here. Alt, from the Alt+F4 that closed a dialog
    // or the Alt+Tab that came back, would count as held until it was pressed again, and Space, the arrows and Delete
    // would do nothing. The framework can ask the display only for Shift and Ctrl.
    using juce::ModifierKeys;
    // Removes the keyboard flags and leaves those of the mouse buttons, so a drag in progress is
    // not forgotten.
    ModifierKeys::currentModifiers = ModifierKeys::currentModifiers.withoutFlags(ModifierKeys::allKeyboardModifiers);
    // The result is dropped: the call is made so that a Shift or Ctrl that is still down counts
    // again after the clearing above.
    ModifierKeys::getCurrentModifiersRealtime();
}

// Runs at each tick and each key change. While the overlay shows, it repaints even without a
// change, because the overlay follows the mouse. The result tells only of a change, so holding
// Ctrl does not make `keyStateChanged` claim further key events.
bool VORNEditor::updateCtrlParamOverlayState() {
    const bool isSuppressed = setup.hideControls || parameters.isInlineEditActive() || helpOverlay.isShowing();
    const bool show = juce::ModifierKeys::currentModifiers.isCtrlDown() && !isSuppressed && windowHasFocus();
    const bool changed =
        parameters.ctrlOverlay().update(show, show ? getMouseXYRelative().toFloat() : juce::Point<float>());
    if (changed || show)
        repaint();
    return changed;
}

bool VORNEditor::keyPressed(const juce::KeyPress& key) {
    // The shield may not have the keys: the window can take them back from a dialog that has just closed.
    if (gestureShield.isVisible())
        return true;
    return !parameters.isInlineEditActive() && hasKeyboardFocus(true) && windowHasFocus() && keyboard.keyPressed(key);
}

bool VORNEditor::keyStateChanged(bool) {
    if (gestureShield.isVisible())
        return true;
    const bool overlayChanged = updateCtrlParamOverlayState();
    // Read before the update, which may end the hold. Otherwise the release itself would neither
    // be repainted nor reported as handled.
    const bool wasHolding = keyboard.isHolding();
    keyboard.updateActionFeedbackHold();
    if (wasHolding)
        repaint();
    return wasHolding || overlayChanged;
}

// True means that the loop view should leave the click alone. An open value field is committed
// first, whatever the click then hits. The Ctrl overlay and the help come next, and only then the
// footer.
bool VORNEditor::interceptMouseDown(const juce::MouseEvent& event) {
    valueField.commit();
    if (parameters.ctrlOverlay().isVisible() || helpOverlay.handleMouseDown(event.position))
        return true;
    // Further presses of a multiple click end here. The second press of a double click therefore
    // cannot switch the waveform back after the first has toggled it.
    if (event.getNumberOfClicks() > 1)
        return !setup.hideControls && footerLayout().valueLineBounds.contains(event.getPosition()) && valueField.open();

    const bool toggled = waveform.toggleIfAt(event.getPosition());
    if (toggled)
        repaint();
    return toggled;
}

void VORNEditor::updateCursorAndTooltip(const juce::MouseEvent& event) {
    const bool helpShows = helpOverlay.isShowing();
    const bool isOnClose = helpShows && helpOverlay.closeButtonBounds().contains(event.position);
    // `removeFromBottom` cuts from a temporary copy and returns the strip cut off: the lowest text
    // line of the left column.
    const auto label = footerLayout().leftColumn.removeFromBottom(panel::kFooterLineHeight);
    const bool isOnLabel = !helpShows && !setup.hideControls && label.contains(event.getPosition());
    // Cursor and tooltip are set on the loop view, since that is the component under the mouse. An
    // empty tooltip shows nothing.
    loopManager.setMouseCursor(isOnClose ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    loopManager.setTooltip(isOnLabel ? kVersionTooltip : "");
}

bool VORNEditor::isInterestedInFileDrag(const juce::StringArray& files) {
    return !gestureShield.isVisible() && panel::DropImport::isInterestedInFileDrag(files);
}

void VORNEditor::filesDropped(const juce::StringArray& files, int, int) {
    // A drag that came in before the window was busy can still end in a drop.
    if (!gestureShield.isVisible())
        parameters.drops().filesDropped(files);
}

bool VORNEditor::isInterestedInTextDrag(const juce::String& text) {
    return !gestureShield.isVisible() && panel::DropImport::isInterestedInTextDrag(text);
}

void VORNEditor::textDropped(const juce::String& text, int, int) {
    if (!gestureShield.isVisible())
        parameters.drops().handleDroppedText(text);
}

void VORNEditor::showLoopSelection() {
    // Comes before the waveform refresh, which asks the loop view for its selection.
    loopManager.reconcileLoops();
    refreshFooterWaveform(instrument.clock()());
    repaint();
}

void VORNEditor::showActionFeedbackResult(const juce::String& topWord, const juce::String& bottomWord,
                                          panel::Outcome outcome) {
    using Kind = ActionRingFeedback::ResultKind;
    // Anything other than Success is shown as a failure.
    actionRing.showResult({topWord, bottomWord}, outcome == panel::Outcome::Success ? Kind::Success : Kind::Failure);
}

void VORNEditor::saveLastPresetIndex(int index) {
    // The `ui::` is needed: without it the name would find this method, which would call itself
    // without end.
    ui::saveLastPresetIndex(index);
}

void VORNEditor::setBusy(bool busy) {
    if (busy)
        gestureShield.raise(*this);
    else
        gestureShield.lower(*this);
}

// An empty text takes the message away: `paintOverChildren` skips it, and the repaint wipes the
// band.
void VORNEditor::showBusyMessage(const juce::String& text) {
    busyMessage = text;
    repaint(panel::dropStatusBand(getWidth()).expanded(1));
}

void VORNEditor::repaintPanel() {
    const panel::FooterTextLayout footer = footerLayout();
    // The union is one rectangle around both columns, so it takes in the middle one between them
    // as well.
    repaint(footer.leftColumn.getUnion(footer.rightColumn));
    repaint(panel::dropStatusBand(getWidth()).expanded(1));
}
