#include "editor/header/LiveCodingLink.h"

#include "processor/VORNProcessor.h"
#include "script/plugin/ZelkRuntimeHost.h"

namespace vorn::ui {
namespace {

void log(const juce::String& text) {
    juce::Logger::writeToLog("[zelk] runtime web UI " + text);
}

juce::URL pageOf(const ZelkRuntimeHost& runtime) {
    const juce::String host = runtime.activeHost();
    const bool isIpv6 = host.containsChar(':');
    return {"http://" + (isIpv6 ? "[" + host + "]" : host) + ":" + juce::String(runtime.activePort()) + "/"};
}

} // namespace

void openLiveCodingPage(VORNProcessor& processor) {
    if (!processor.isZelkRuntimeAllowedByPolicy())
        return log(juce::String("disabled by policy; ") + kHowToEnableScripts);

    processor.maybeStartZelkRuntime();
    if (const ZelkRuntimeHost* runtime = processor.zelkRuntimeHost(); runtime && runtime->running()) {
        pageOf(*runtime).launchInDefaultBrowser();
        return;
    }
    log("unavailable: runtime host not running");
    log("unavailable");
}

} // namespace vorn::ui
