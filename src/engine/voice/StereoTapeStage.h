/*
 * Declares the controls of a tape stage: bias, pregain, and a bass boost in decibels with its
 * frequency in hertz and its Q.
 */
#pragma once

namespace vorn {

class StereoTapeStage {
public:
    void setTapeBias(double value);
    void setTapePregain(double gain);
    void setTapeBassFrequency(double hz);
    void setTapeBassBoost(double decibels);
    void setTapeBassQ(double q);

    double getTapeBias() const;
    double getTapePregain() const;
    double getTapeBassFrequency() const;
    double getTapeBassBoost() const;
    double getTapeBassQ() const;
};

} // namespace vorn
