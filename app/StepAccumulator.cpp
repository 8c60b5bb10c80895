/*
 * Turns uneven frame times into a count of fixed steps, for example 0.025 s into two with 0.005 s
 * kept.
 */
#include "app/StepAccumulator.h"

int CStepAccumulator::Add(double frameTime)
{
    m_dRest += frameTime;
    if (!(m_dRest > kStep))
        return 0;
    int steps = 0;
    double consumed = 0.0;
    while (m_dRest - kStep >= consumed) {
        if (steps == kMaxSteps) {
            m_dRest = 0.0;
            return steps;
        }
        ++steps;
        consumed += kStep;
    }
    m_dRest -= consumed;
    return steps;
}
