// An animated number of a shader pass: a constant or a periodic function of time.
#pragma once

class CShaderWave {
public:
    typedef float (*Function)(const CShaderWave& wave, float t);

    float m_fAmplitude = 1.0f;  // also the value of a constant
    float m_fPeriod = 1.0f;
    float m_fPhase = 0.0f;
    float m_fBase = 0.0f;
    Function m_pFunction = Constant;

    // Sets the amplitude, so that a constant wave takes the value.
    CShaderWave& operator=(float amplitude)
    {
        m_fAmplitude = amplitude;
        return *this;
    }
    float Evaluate(float t) const { return m_pFunction(*this, t); }

    static float Constant(const CShaderWave& wave, float t);
    static float Sin(const CShaderWave& wave, float t);
    static float Sawtooth(const CShaderWave& wave, float t);
    static float InvSawtooth(const CShaderWave& wave, float t);
    static float Rectangle(const CShaderWave& wave, float t);
    static float Triangle(const CShaderWave& wave, float t);

private:
    // t / period + phase; a period of 0 holds the wave at its phase instead of dividing by zero.
    float Cycles(float t) const;
    // The fraction of the cycle, with the sign of the cycle count kept.
    float Fraction(float t) const;
};
