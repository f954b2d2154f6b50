/*
 * Runs the file dialogs for session archives and carries a session between a file and the running
 * instrument. A save captures the session on the calling thread, whereas a load hands over just
 * the file; `start` then gives the slow part to a `Running`, whose existence is what busy means.
 * `update` must be called regularly: it notices that the work has ended, clears the busy state and
 * runs the finishing step on its own thread. For a load that step installs the loops first, then
 * the global values, the active loop and the selected rows.
 */
#include "panel/SessionArchives.h"

#include "grid/GridSurface.h"
#include "panel/BusyMessage.h"
#include "panel/rules/FooterRows.h"
#include "state/JsonAccessors.h"
#include "state/ParameterJson.h"
#include "state/SaveLeftovers.h"
#include "state/SessionArchive.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::panel {
namespace {

using namespace session_archive_json;
using enum ParameterId;
using Browser = juce::FileBrowserComponent;

constexpr const char* kExtension = ".zip";
constexpr const char* kFilePattern = "*.zip";

// Still written by a save next to the newer resolution, but read back only from an archive that
// lacks the resolution.
constexpr const char* kOldQuantizeKey = "quantizeLoopLength";
constexpr const char* kPatternsKey = "gridPatternsByTile";
constexpr const char* kAssignmentsKey = "monomeLoopAssignmentsByTile";
constexpr const char* kGlobalRowKey = "selectedGlobalParameter";
constexpr const char* kLoopRowKey = "selectedLoopParameter";

/// Before there were resolutions, quantising meant an eighth of a bar.
constexpr int kOldQuantizeResolution = 3;

/// Why a load failed stays as long as a drop's refusal, and longer where there is more to read.
constexpr double kShortestReasonSeconds = DropImport::kFailureSeconds;
constexpr double kLongestReasonSeconds = 10.0;
// With the extra second in `readingSeconds`, 135 characters reach the upper limit: 1 + 135 / 15 =
// 10 seconds.
constexpr double kReadCharactersPerSecond = 15.0;

/// Older archives knew no Record Threshold and no Tape Stop, and the rows from these on have moved down since.
constexpr int kFirstMovedGlobalRow = 3;
// An old loop row 9 is row 10 now, while row 8 is still row 8.
constexpr int kFirstMovedLoopRow = 9;

void log(const juce::String& line) {
    juce::Logger::writeToLog("[session_archive] " + line);
}

juce::File documentsFolder() {
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
}

// Another extension is replaced, not added to: "take.wav" becomes "take.zip". Case does not
// matter, so "take.ZIP" stays as it is.
juce::File withArchiveExtension(const juce::File& file) {
    return file.hasFileExtension(kExtension) ? file : file.withFileExtension(kExtension);
}

// Asks only whether the key is there, whatever its value, which is how the age of an archive is
// told.
bool hasGlobal(const juce::var& json, ParameterId id) {
    return json.hasProperty(globalParameterSpec(id).keys.archive);
}

bool anyLoopHas(const juce::var& loopUiStateByKey, ParameterId id) {
    const juce::DynamicObject* container = loopUiStateByKey.getDynamicObject();
    return container && std::ranges::any_of(container->getProperties(), [id](const auto& loop) {
               return loop.value.hasProperty(loopParameterSpec(id).keys.archive);
           });
}

// Leaves `row` alone when nothing numeric was stored. Otherwise the number moves down by one from
// `firstMovedRow` on, if that is given, and is held within the table: with a first moved row of 3,
// a stored 2 stays 2 and a stored 3 becomes 4.
void readRow(int& row, const juce::var& stored, int rowCount, std::optional<int> firstMovedRow) {
    if (!isNumber(stored))
        return;
    const double lastRow = rowCount - 1;
    const double number = static_cast<double>(stored);
    const bool moved = firstMovedRow && number >= *firstMovedRow;
    // Clamped while still a double, because a huge number from the file would not fit an int.
    row = static_cast<int>(std::clamp(moved ? number + 1.0 : number, 0.0, lastRow));
}

double readingSeconds(const juce::String& text) {
    return std::clamp(1.0 + text.length() / kReadCharactersPerSecond, kShortestReasonSeconds, kLongestReasonSeconds);
}

/// The panel and the host know the bass frequency only as a note.
void snapBassToNote(ControlMailbox& mailbox) {
    // Holds on to one published state for the whole loop, while the edits below go through the
    // mailbox.
    const auto state = mailbox.published();
    for (const LoopControlEntry& loop : state->loops)
        mailbox.editLoopControlState(loop.handle, [](RuntimeLoopControlState& record) {
            // Writing back what was just read is not idle: the value passes through the note form
            // that the panel uses, so a stored frequency between two notes lands on one.
            setLoopParameterValue(record.params, BassFrequency, loopParameterValue(record.params, BassFrequency));
        });
}

} // namespace

/// A save or a load, whose work runs on a thread of its own while the window is busy.
struct SessionArchives::Running {
    Running(PanelOwner& owner, const WallClock& clock, const juce::String& busyText, std::function<void()> toDo,
            std::function<void()> whenEnded)
        : busy(owner, clock, busyText), finish(std::move(whenEnded)), work(std::move(toDo)) {}

    BusyMessage busy;
    std::function<void()> finish; ///< On the message thread, once the work has ended.
    BackgroundWork work;          ///< Last, so that it is waited for first.
};

SessionArchives::SessionArchives(Gate& engineGate, ControlMailbox& controlMailbox, LoopSet& loopSet,
                                 GridSurface& gridSurface, FooterModel& footerModel, DropImport& dropImport,
                                 PanelOwner& panelOwner, const WallClock& wallClock, bool standalone)
    : gate(engineGate), mailbox(controlMailbox), loops(loopSet), grid(gridSurface), footer(footerModel),
      drops(dropImport), owner(panelOwner), clock(wallClock), isStandalone(standalone),
      // A save that was killed, with the application or the host, left its unfinished files behind. They are looked
      // for away from the window, which opens meanwhile.
      sweep([] {
          removeWhatKilledSavesLeft(documentsFolder());
          removeWhatKilledSavesLeft(juce::File::getSpecialLocation(juce::File::tempDirectory));
      }) {}

// Once this body is done, `running` is the first member to go, and its work is waited for there.
// The finishing step is not run, as only `update` calls it.
SessionArchives::~SessionArchives() {
    // The window around this object is being taken apart, and must not be called.
    if (running)
        running->busy.forget();
}

void SessionArchives::promptSaveSessionArchive() {
    // The time is read when the dialog opens, not when the file is chosen.
    promptSaveAs(proposedFile(juce::Time::getCurrentTime()));
}

void SessionArchives::promptLoadSessionArchive() {
    loadArchiveChooser = std::make_unique<juce::FileChooser>("Load Session Archive", documentsFolder(), kFilePattern);
    launch(loadArchiveChooser, Browser::openMode, &SessionArchives::load);
}

void SessionArchives::save(const juce::File& chosen) {
    // The request is dropped, not queued. A dialog can stay open while other work starts, so the
    // check belongs here and not only where the dialog is opened.
    if (running)
        return;
    // A session without a selected loop is captured with the key 0.
    const std::optional<VoiceHandle> selected = footer.selectedLoop();
    // Shared by the two steps below. The work fills in `error` and `saved`, and the finishing step
    // reads them only after the work has ended, so they need no lock.
    struct Save {
        CapturedSession session;
        juce::File target;
        juce::String error{};
        bool saved = false;
    };
    // The archive's writer describes each loop by its own parameters, so no loop objects are handed to it.
    const auto job = std::make_shared<Save>(Save{
        captureSession(gate, {.globalState = buildGlobalState(), .selectedLoopKey = selected ? loopKey(*selected) : 0}),
        withArchiveExtension(chosen)});
    // The session has been captured by now, so changes made while the file is being written do not
    // get into it. The work uses `job` alone and never this object.
    start(
        "Saving session...", [job] { job->saved = writeSessionArchive(job->session, job->target, job->error); },
        [this, job] {
            owner.showActionFeedbackResult("saving", "session", job->saved ? Outcome::Success : Outcome::Failure);
            if (job->saved)
                return;
            const juce::String reason = job->error.isEmpty() ? "Failed to save session archive." : job->error;
            log("save failed: " + reason);
            showFailure("Session not saved: " + reason);
        });
}

void SessionArchives::load(const juce::File& archive) {
    if (running)
        return;
    const auto decoded = std::make_shared<DecodedSessionArchive>();
    // Decoding fills only `decoded`; the running loops are not touched before `finishLoad`.
    start(
        "Loading session...", [decoded, archive] { *decoded = decodeSessionArchive(archive); },
        [this, decoded] { finishLoad(std::move(*decoded)); });
}

void SessionArchives::update() {
    if (!running)
        return;
    running->busy.update();
    if (!running->work.hasEnded())
        return;
    // The finishing step is taken out before `running` is destroyed, as it would go with it. The
    // busy state is cleared before the step runs, so that the outcome is shown by a window that is
    // no longer busy.
    const std::function<void()> finish = std::move(running->finish);
    running.reset();
    owner.setBusy(false);
    finish();
}

// Callers check `running` first: assigning over a job that still runs would destroy it, and wait
// for its work on this thread.
void SessionArchives::start(const juce::String& busyText, std::function<void()> work, std::function<void()> finish) {
    owner.setBusy(true);
    running = std::make_unique<Running>(owner, clock, busyText, std::move(work), std::move(finish));
}

void SessionArchives::showFailure(const juce::String& text) {
    drops.showStatus(text, Outcome::Failure, readingSeconds(text));
}

void SessionArchives::finishLoad(DecodedSessionArchive decoded) {
    SessionArchiveLoadResult result;
    // Nothing else has been applied at this point, so a failed installation leaves the global
    // values, the grid and the selected rows as they were.
    if (!installSessionArchive(loops, std::move(decoded), result)) {
        const juce::String reason = result.error.isEmpty() ? "Failed to load session archive." : result.error;
        log("load failed: " + reason);
        owner.showActionFeedbackResult("loading", "session", Outcome::Failure);
        showFailure("Session not loaded: " + reason);
        return;
    }
    applyGlobalState(result.globalState);
    // Works on the published loops, so it has to follow the installation.
    snapBassToNote(mailbox);
    mailbox.setActiveLoop(result.hasSelectedLoop ? std::optional(result.selectedLoop) : std::nullopt);
    // Comes after the global values and the active loop, because it ends by asking the footer
    // which rows are visible as things then stand.
    applySelectedRows(result.globalState, result.loopUiStateByKey);
    owner.showLoopSelection();
    owner.repaintPanel();

    // A load with some unreadable loops keeps the others, yet counts as a failure on the ring.
    // With three of four loaded, the message starts "Loaded 3 of 4 loops." and the reasons follow.
    const bool whole = result.loopErrors.isEmpty();
    if (!whole) {
        log("load partial: loaded=" + juce::String(result.loadedLoopCount) + "/" +
            juce::String(result.manifestLoopCount) + " errors=" + result.loopErrors.joinIntoString(" | "));
        showFailure("Loaded " + juce::String(result.loadedLoopCount) + " of " + juce::String(result.manifestLoopCount) +
                    " loops. " + result.loopErrors.joinIntoString("; "));
    }
    owner.showActionFeedbackResult("loading", "session", whole ? Outcome::Success : Outcome::Failure);
}

juce::File SessionArchives::proposedFile(juce::Time time) const {
    // The stand-alone application gets a four-digit year and underscores between the parts, the
    // plug-in a two-digit year and one run of digits. Both go down to the second.
    return documentsFolder().getChildFile(time.formatted(isStandalone ? "vorn_%Y%m%d_%H%M%S" : "vorn-%y%m%d%H%M%S") +
                                          kExtension);
}

void SessionArchives::promptSaveAs(const juce::File& proposed) {
    saveArchiveChooser = std::make_unique<juce::FileChooser>("Save Session Archive", proposed, kFilePattern);
    launch(saveArchiveChooser, Browser::saveMode | Browser::warnAboutOverwriting, &SessionArchives::saveOrAskAgain);
}

void SessionArchives::saveOrAskAgain(const juce::File& chosen) {
    // The dialog warns of overwriting only the very name that was typed.
    if (const juce::File file = withArchiveExtension(chosen); file != chosen && file.exists())
        promptSaveAs(file);
    else
        save(chosen);
}

void SessionArchives::launch(std::unique_ptr<juce::FileChooser>& chooser, int flags,
                             void (SessionArchives::*action)(const juce::File&)) {
    // A chooser that is destroyed drops its callback, which therefore never outlives this object.
    chooser->launchAsync(flags | Browser::canSelectFiles, [this, action](const juce::FileChooser& finished) {
        // A cancelled dialog yields an empty file, and nothing is done.
        if (const juce::File file = finished.getResult(); file != juce::File())
            (this->*action)(file);
    });
}

juce::var SessionArchives::buildGlobalState() const {
    const RuntimeGlobalUiState values = footer.globalValues();
    const juce::var json = makeObjectVar();
    juce::DynamicObject& object = *json.getDynamicObject();
    object.setProperty(kOldQuantizeKey, values.lengthQuantizeMode != 0);
    // An object keeps its properties in the order in which they were first set. Reserving keys
    // here and below fixes their places, and `writeGlobalValues` fills in the values afterwards.
    reserveGlobalKeys(object, {QuantizeResolution, RateScale, QuantizeBpm}, JsonFormat::Archive);
    object.setProperty(kPatternsKey, grid.buildMonomePatternArchiveState());
    object.setProperty(kAssignmentsKey, grid.buildMonomeLoopAssignmentsArchiveState());
    reserveGlobalKeys(object, {RecordChain, RecordTruncation, RecordThreshold}, JsonFormat::Archive);
    writeGlobalValues(object, values, JsonFormat::Archive);
    object.setProperty(kGlobalRowKey, footer.selectedGlobalParameter);
    object.setProperty(kLoopRowKey, footer.selectedLoopParameter);
    object.setProperty("loopMode", footer.isLoopMode());
    return json;
}

void SessionArchives::applyGlobalState(const juce::var& json) {
    // What the archive does not mention keeps its present value, apart from the rate scale, which
    // falls back to 0, and the quantising worked out below.
    RuntimeGlobalUiState defaults = footer.globalValues();
    defaults.rateScaleMode = 0;
    // Without a resolution the old switch decides: on gives 3, and off or missing gives 0.
    if (!hasGlobal(json, QuantizeResolution))
        defaults.lengthQuantizeMode = getBoolOrDefault(json, kOldQuantizeKey, false) ? kOldQuantizeResolution : 0;
    const RuntimeGlobalUiState values = readGlobalValues(json, defaults, JsonFormat::Archive);
    mailbox.editGlobalControlState([&](RuntimeGlobalControlState& global) { global.values = values; });
    grid.loadMonomePatternArchiveState(getObjectProperty(json, kPatternsKey));
    grid.loadMonomeLoopAssignmentsArchiveState(getObjectProperty(json, kAssignmentsKey));
}

void SessionArchives::applySelectedRows(const juce::var& json, const juce::var& loopUiStateByKey) {
    // An archive that knows Record Threshold already counts its rows as they are now, so nothing
    // is moved.
    readRow(footer.selectedGlobalParameter, getObjectProperty(json, kGlobalRowKey), kGlobalRowCount,
            hasGlobal(json, RecordThreshold) ? std::nullopt : std::optional(kFirstMovedGlobalRow));
    // Tape Stop is stored with the loops, so here the age is read from them instead of from the
    // global values.
    readRow(footer.selectedLoopParameter, getObjectProperty(json, kLoopRowKey), kLoopRowCount,
            anyLoopHas(loopUiStateByKey, TapeStop) ? std::nullopt : std::optional(kFirstMovedLoopRow));
    footer.ensureSelectedParameterVisible();
}

} // namespace vorn::panel
