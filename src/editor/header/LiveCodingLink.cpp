/*
 * Links the live-coding button to the script server: one function explains why the server is not
 * available, the other tries to start it and opens its page. Both ask the processor for policy and
 * host on every call and store nothing.
 */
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
    // An IPv6 host has colons of its own, so brackets must set it apart from the port.
    const bool isIpv6 = host.containsChar(':');
    return {"http://" + (isIpv6 ? "[" + host + "]" : host) + ":" + juce::String(runtime.activePort()) + "/"};
}

} // namespace

std::optional<juce::String> whyLiveCodingIsOff(const VORNProcessor& processor) {
    const ZelkRuntimeHost* runtime = processor.zelkRuntimeHost();
    // Nothing is also returned when policy forbids scripts, so an empty result does not prove that
    // the server runs.
    if (!processor.isZelkRuntimeAllowedByPolicy() || (runtime && runtime->running()))
        return std::nullopt;
    const bool saysWhy = runtime && !runtime->startFailure().empty();
    return "Live coding is off: " +
           (saysWhy ? juce::String::fromUTF8(runtime->startFailure().c_str()) : "its server has not started");
}

std::optional<juce::String> openLiveCodingPage(VORNProcessor& processor) {
    if (!processor.isZelkRuntimeAllowedByPolicy()) {
        log(juce::String("disabled by policy; ") + kHowToEnableScripts);
        return std::nullopt;
    }

    processor.maybeStartZelkRuntime();
    // The host is asked for after the attempt to start, and may still be null.
    if (const ZelkRuntimeHost* runtime = processor.zelkRuntimeHost(); runtime && runtime->running()) {
        pageOf(*runtime).launchInDefaultBrowser();
        return std::nullopt;
    }
    log("unavailable: runtime host not running");
    log("unavailable");
    return whyLiveCodingIsOff(processor).value_or(juce::String()) + ". Click the button to try again.";
}

} // namespace vorn::ui
