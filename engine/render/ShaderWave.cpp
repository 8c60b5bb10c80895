/*
 * Computes time-driven values: Cycles turns time into a count of periods, Fraction keeps the part
 * after the point, and the periodic functions scale their result by an amplitude and add a base.
 */
#include "engine/render/ShaderWave.h"

#include "engine/core/VectorMath.h"

#include <cmath>

// A period of 0 stops the wave: time drops out and the phase alone decides the value.
float CShaderWave::Cycles(float t) const { return (m_fPeriod != 0.0f ? t / m_fPeriod : 0.0f) + m_fPhase; }

float CShaderWave::Fraction(float t) const
{
    return static_cast<float>(std::fmod(static_cast<double>(Cycles(t)), 1.0));
}

float CShaderWave::Constant(const CShaderWave& wave, float) { return wave.m_fAmplitude; }

float CShaderWave::Sin(const CShaderWave& wave, float t)
{
    // The quarter-cycle shift starts the wave at its minimum, the base, at phase 0.
    return (std::sin((wave.Cycles(t) + 0.75f) * kTwoPi) + 1.0f) * wave.m_fAmplitude * 0.5f + wave.m_fBase;
}

float CShaderWave::Sawtooth(const CShaderWave& wave, float t)
{
    return wave.Fraction(t) * wave.m_fAmplitude + wave.m_fBase;
}

float CShaderWave::InvSawtooth(const CShaderWave& wave, float t)
{
    return (1.0f - wave.Fraction(t)) * wave.m_fAmplitude + wave.m_fBase;
}

float CShaderWave::Rectangle(const CShaderWave& wave, float t)
{
    return wave.Fraction(t) > 0.5f ? wave.m_fBase + wave.m_fAmplitude : wave.m_fBase;
}

float CShaderWave::Triangle(const CShaderWave& wave, float t)
{
    const float f = wave.Fraction(t);
    // Amplitude 2 and base 1 give 2 at a quarter cycle and 3 at half.
    return 2.0f * wave.m_fAmplitude * (f <= 0.5f ? f : 1.0f - f) + wave.m_fBase;
}
