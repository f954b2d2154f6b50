/*
 * Keeps loops and engine settings purely in memory: calls change or read records, and no audio is
 * involved. Operations on an existing loop look it up by id and fail with `kInvalidLoopIdError` if
 * there is none. A position moves only when a script jumps, as nothing here advances it with time.
 * There is no lock, so calls must not overlap between threads.
 */
#include "script/LoopPosition.h"
#include "script/RuntimeHostApi.h"
#include "script/ScriptOptions.h"

#include <cmath>
#include <map>

namespace zelk {
namespace {

class DefaultRuntimeHostApi final : public RuntimeHostApi {
public:
    RuntimeHostResult<int> createLoop(const LoopProps& options) override {
        LoopState loop;
        mergeInto(loop, options);
        // Fixed at creation: a loop made with 4 seconds and later set to 2 still reports 4 here.
        loop.alloc_seconds = loop.seconds;
        return add(loop);
    }

    RuntimeHostResult<int> duplicateLoop(int loopId) override {
        const auto source = getLoop(loopId);
        // `getLoop` hands out a copy, so the duplicate takes over settings, position and transport
        // flags, and `add` replaces just the id.
        return source.ok ? add(source.value) : RuntimeHostResult<int>::failure(source.error);
    }

    RuntimeHostStatus deleteLoop(int loopId) override {
        // The record is gone once this returns, so `change` must not touch `found` after calling
        // `apply`.
        return change(loopId, [&](LoopState&) { loops.erase(loopId); });
    }

    RuntimeHostStatus clearLoop(int loopId) override {
        // With no audio to clear, the call only checks that the loop exists.
        return change(loopId, [](LoopState&) {});
    }

    RuntimeHostResult<std::vector<int>> listLoops() override {
        std::vector<int> ids;
        // The map is ordered by id and ids only rise, so this lists loops in order of creation.
        for (const auto& [id, loop] : loops)
            ids.push_back(id);
        return RuntimeHostResult<std::vector<int>>::success(std::move(ids));
    }

    RuntimeHostStatus setLoop(int loopId, const LoopProps& props) override {
        return change(loopId, [&](LoopState& loop) { mergeInto(loop, props); });
    }

    RuntimeHostResult<LoopState> getLoop(int loopId) override {
        using Result = RuntimeHostResult<LoopState>;
        const auto found = loops.find(loopId);
        return found == loops.end() ? Result::failure(kInvalidLoopIdError) : Result::success(found->second);
    }

    RuntimeHostStatus setLoopRecording(int loopId, bool recording) override {
        return change(loopId, [&](LoopState& loop) { loop.recording = recording; });
    }

    RuntimeHostStatus setLoopPlaying(int loopId, bool playing) override {
        return change(loopId, [&](LoopState& loop) { loop.playing = playing; });
    }

    RuntimeHostStatus jumpLoopSeconds(int loopId, double seconds) override {
        return change(loopId, [&](LoopState& loop) {
            if (loop.seconds > 0.0 && std::isfinite(seconds))
                moveTo(loop, wrappedLoopFraction(seconds, loop.seconds));
            else
                loop.pos = seconds;
        });
    }

    RuntimeHostStatus jumpLoopNormalized(int loopId, double position) override {
        return change(loopId, [&](LoopState& loop) { moveTo(loop, position); });
    }

    RuntimeHostResult<double> setBpm(double bpm) override {
        // Refuses NaN as well as zero and negative tempos, leaving the old tempo in place.
        if (!(bpm > 0.0))
            return RuntimeHostResult<double>::failure(kInvalidBpmError);
        engine.bpm = bpm;
        return getBpm();
    }

    RuntimeHostResult<double> getBpm() const override { return RuntimeHostResult<double>::success(engine.bpm); }

    RuntimeHostStatus setEngine(const EngineProps& props) override {
        // `EngineProps` has no `bpm` field, so the tempo changes through `setBpm` alone.
        mergeInto(engine, props);
        return RuntimeHostStatus::success();
    }

    RuntimeHostResult<EngineState> getEngine() const override {
        return RuntimeHostResult<EngineState>::success(engine);
    }

private:
    // Keeps both forms of the position in step: a fraction of 0.25 in a loop of 8 seconds puts
    // `pos` at 2. A loop without length keeps its `pos`.
    static void moveTo(LoopState& loop, double fraction) {
        loop.pos_norm = fraction;
        if (loop.seconds > 0.0)
            loop.pos = loop.seconds * fraction;
    }

    RuntimeHostResult<int> add(LoopState loop) {
        // Overwrites whatever id the copy carried, so that the map key and `loop_id` agree. A
        // deleted loop's id is not given out again.
        loop.loop_id = nextLoopId++;
        loops.emplace(loop.loop_id, loop);
        return RuntimeHostResult<int>::success(loop.loop_id);
    }

    template <typename Change>
    RuntimeHostStatus change(int loopId, Change apply) {
        const auto found = loops.find(loopId);
        if (found == loops.end())
            return RuntimeHostStatus::failure(kInvalidLoopIdError);
        apply(found->second);
        return RuntimeHostStatus::success();
    }

    int nextLoopId = 1;
    std::map<int, LoopState> loops;
    EngineState engine;
};

} // namespace

std::unique_ptr<RuntimeHostApi> makeDefaultRuntimeHostApi() {
    return std::make_unique<DefaultRuntimeHostApi>();
}

// Yields null, so the result has to be tested before use.
std::unique_ptr<RuntimeHostApi> makeEngineRuntimeHostApi() {
    return nullptr;
}

} // namespace zelk
