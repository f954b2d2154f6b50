#pragma once

#include <memory>

namespace vorn {

/// Receives the description of an effect's controls. A control is known by the address of its value.
class UI {
public:
    virtual ~UI() = default;

    virtual void openVerticalBox(const char* label) = 0;
    virtual void closeBox() = 0;
    virtual void declare(float* value, const char* key, const char* text) = 0;
    virtual void addHorizontalSlider(const char* label, float* value, float initial, float min, float max,
                                     float step) = 0;
};

/// Receives facts about an effect.
class Meta {
public:
    virtual ~Meta() = default;

    virtual void declare(const char* key, const char* text) = 0;
};

/// A single-precision effect that can describe itself.
class dsp {
public:
    virtual ~dsp() = default;

    virtual int getNumInputs() const = 0;
    virtual int getNumOutputs() const = 0;
    virtual int getSampleRate() const = 0;
    virtual void buildUserInterface(UI* ui) = 0;
    virtual void metadata(Meta* meta) const = 0;
    /// A new effect of the same kind, not yet initialised.
    virtual std::unique_ptr<dsp> clone() const = 0;

    /// Prepares what all instances share, then this one.
    virtual void init(int sampleRate) = 0;
    virtual void instanceConstants(int sampleRate) = 0;
    /// Returns every control to its default.
    virtual void instanceResetUserInterface() = 0;
    /// Forgets the signal.
    virtual void instanceClear() = 0;

    virtual void instanceInit(int sampleRate) {
        instanceConstants(sampleRate);
        instanceResetUserInterface();
        instanceClear();
    }

    /// For effects that work a frame at a time.
    virtual void control() {}
    virtual void frame(float* /*inputs*/, float* /*outputs*/) {}

    virtual void compute(int count, float** inputs, float** outputs) = 0;
    virtual void compute(double /*date*/, int count, float** inputs, float** outputs) {
        compute(count, inputs, outputs);
    }
};

} // namespace vorn
