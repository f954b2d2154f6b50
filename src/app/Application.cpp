#include "app/DisplayLoss.h"
#include "app/PerformanceFile.h"
#include "app/QuitSignals.h"
#include "processor/VORNProcessor.h"

#include <juce_audio_utils/juce_audio_utils.h>

// This one includes nothing that it needs.
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace vorn {
namespace {

constexpr int kDialogsClosingMs = 100;

/// The audio and MIDI devices and the window's position, where JUCE's own application would keep them.
juce::PropertiesFile::Options deviceSettingsOptions() {
    juce::PropertiesFile::Options options;
    options.applicationName = JucePlugin_Name;
    options.filenameSuffix = ".settings";
    options.folderName = "~/.config";
    return options;
}

juce::Result logged(juce::Result result) {
    if (result.failed())
        juce::Logger::writeToLog("[VORN] " + result.getErrorMessage());
    return result;
}

/// Every key is the loops': nothing else in the window takes the keyboard, so the editor has it the moment the window
/// has, and has it back as soon as a menu or a dialog closes. A button or the frame would otherwise keep it from a
/// click, and be given it again whenever the window came back.
void leaveTheKeyboardToTheEditor(juce::Component& component) {
    if (dynamic_cast<juce::AudioProcessorEditor*>(&component))
        return;
    component.setWantsKeyboardFocus(false);
    component.setMouseClickGrabsKeyboardFocus(false);
    for (juce::Component* child : component.getChildren())
        leaveTheKeyboardToTheEditor(*child);
}

class Window final : public juce::StandaloneFilterWindow {
public:
    explicit Window(std::unique_ptr<juce::StandalonePluginHolder> holder)
        : StandaloneFilterWindow(JucePlugin_Name,
                                 juce::LookAndFeel::getDefaultLookAndFeel().findColour(backgroundColourId),
                                 std::move(holder)) {
        leaveTheKeyboardToTheEditor(*this);
    }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }

    /// "Reset to default state" gives the window new content, with an editor of its own.
    void childrenChanged() override {
        StandaloneFilterWindow::childrenChanged();
        leaveTheKeyboardToTheEditor(*this);
    }
};

/// The stand-alone application. The devices, the window and its Options menu are JUCE's; keeping the performance is
/// ours, because JUCE would put half a gigabyte of loops into its XML settings as text, and only on some ways out.
class Application final : public juce::JUCEApplication {
public:
    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }

    void initialise(const juce::String&) override {
        windowlessHolder = std::make_unique<juce::StandalonePluginHolder>(&deviceSettings, false);
        // Before there is an editor, which would otherwise apply the start-up preset.
        const juce::Result restored = logged(performance.restore(processor()));
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            return;

        window = std::make_unique<Window>(std::move(windowlessHolder));
        window->setVisible(true);
        onDisplayLost([] { static_cast<Application*>(getInstance())->save(); });
        if (restored.failed())
            dialog = juce::AlertWindow::showScopedAsync(warning("Starting afresh", restored).withButton("OK"), nullptr);
    }

    void systemRequestedQuit() override { saveAndQuit(window ? OnFailure::Ask : OnFailure::Quit); }

    void shutdown() override {
        dialog.close();
        window.reset();
        windowlessHolder.reset();
    }

private:
    enum class OnFailure { Ask, Quit };

    static juce::StandalonePluginHolder& holder() { return *juce::StandalonePluginHolder::getInstance(); }
    /// Not the same one after "Reset to default state".
    static VORNProcessor& processor() { return static_cast<VORNProcessor&>(*holder().processor); }

    juce::Result save() {
        const juce::Result saved = logged(performance.save(processor()));
        holder().saveAudioDeviceState();
        // JUCE's own application keeps the performance here, and the holder would go on reading it at every start.
        if (saved.wasOk())
            deviceSettings.removeValue("filterState");
        deviceSettings.saveIfNeeded();
        return saved;
    }

    void saveAndQuit(OnFailure onFailure) {
        if (juce::MessageManager::getInstance()->hasStopMessageBeenSent())
            return;
        // The settings dialog must not outlive the devices, and closes only in its own time.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            return juce::Timer::callAfterDelay(kDialogsClosingMs, [this, onFailure] { saveAndQuit(onFailure); });

        // A window that stood frozen for the length of the save would look like a hang.
        setPresent(false);
        const juce::Result saved = save();
        if (saved.wasOk() || onFailure == OnFailure::Quit)
            return quitWith(saved);

        setPresent(true);
        askWhatToDo(saved);
    }

    void askWhatToDo(const juce::Result& failure) {
        // JUCE counts the buttons from 1, but gives 0 for the last and for a dialog that is dismissed.
        enum Choice { KeepPlaying, TryAgain, QuitWithoutSaving };
        const auto question = warning("Not saved", failure)
                                  .withButton("Try again")
                                  .withButton("Quit without saving")
                                  .withButton("Keep playing");
        dialog = juce::AlertWindow::showScopedAsync(question, [this, failure](int choice) {
            if (choice == TryAgain)
                juce::MessageManager::callAsync([this] { systemRequestedQuit(); });
            else if (choice == QuitWithoutSaving)
                quitWith(failure);
        });
    }

    static void quitWith(const juce::Result& saved) {
        getInstance()->setApplicationReturnValue(saved.wasOk() ? EXIT_SUCCESS : EXIT_FAILURE);
        quit();
    }

    void setPresent(bool present) {
        if (window) {
            window->setVisible(present);
            // Xlib holds its requests back until one needs an answer.
            juce::Desktop::getMousePosition();
        }
        if (present)
            holder().startPlaying();
        else
            holder().stopPlaying();
    }

    juce::MessageBoxOptions warning(const juce::String& title, const juce::Result& failure) const {
        return juce::MessageBoxOptions()
            .withIconType(juce::MessageBoxIconType::WarningIcon)
            .withTitle(title)
            .withMessage(failure.getErrorMessage())
            .withAssociatedComponent(window.get());
    }

    QuitSignals signals{[this] { saveAndQuit(OnFailure::Quit); }};
    juce::PropertiesFile deviceSettings{deviceSettingsOptions()};
    PerformanceFile performance;
    std::unique_ptr<juce::StandalonePluginHolder> windowlessHolder;
    std::unique_ptr<Window> window;
    juce::ScopedMessageBox dialog;
};

} // namespace
} // namespace vorn

JUCE_CREATE_APPLICATION_DEFINE(vorn::Application)
