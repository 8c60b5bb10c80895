// The frame time not yet run as fixed simulation steps. Each frame adds its time; once the sum exceeds one
// step of 0.01 s, a step runs for every whole step it holds (a sum of exactly one step waits for the next
// frame), at most kMaxSteps in one frame, and the time beyond those is dropped, so that one long frame
// cannot make the next ones longer and longer.
#pragma once

class CStepAccumulator {
public:
    static constexpr double kStep = 0.01;
    static constexpr int kMaxSteps = 25;

    // Adds the frame time; the number of steps to run now.
    int Add(double frameTime);
    // The time kept for the next frame.
    double GetRest() const { return m_dRest; }
    void Reset() { m_dRest = 0.0; }

private:
    double m_dRest = 0.0;
};
