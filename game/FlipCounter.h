// CFlipCounter: a row of split-flap digits below a carrier object of the scene. Each digit is an MO made
// from a digit script with three 3D objects (upper half, lower half, the falling leaf); a digit steps one
// value per flip toward the number the counter is given.
#pragma once

#include <windows.h>

#include <cstdint>

class M3DOManager;
class M3DObject;
class MO;

class CFlipCounter {
public:
    // Each 3D object of a digit: its model frames show the digit pictures.
    static constexpr int kUpperHalf = 0;
    static constexpr int kLowerHalf = 1;
    static constexpr int kLeaf = 2;
    static constexpr int kDigitParts = 3;

    // Loads the digit script digitCount times below the carrier, spaced along x. A null carrier gives a
    // counter without digits.
    CFlipCounter(M3DOManager* manager, MO* carrier, int32_t digitCount, float spacing, float speed, BYTE countingUp,
                 const char* digitScript);
    ~CFlipCounter() = default;
    CFlipCounter(const CFlipCounter&) = delete;
    CFlipCounter& operator=(const CFlipCounter&) = delete;

    // Every digit back to 0; a flip in progress runs on.
    void Reset();
    void SetShown(BYTE shown);
    BYTE IsShown() const { return m_bShown; }
    // Advances every digit toward its decimal place of value by dt seconds of flipping.
    void Update(double dt, uint32_t value);

    int32_t GetDigitCount() const { return m_nDigitCount; }
    // The digit MO at a position from the left, null when it is missing.
    MO* GetDigit(int32_t index) const;
    // The frame that shows a digit in the counter's direction.
    int32_t FrameOf(int32_t digit) const { return ((digit * m_nDirection) % 10 + 10) % 10; }

private:
    // The digit's three parts; false when the digit lacks one.
    static bool Parts(MO* digit, M3DObject* parts[kDigitParts]);
    void UpdateDigit(MO* digit, uint32_t target, double dt);
    void Refresh();

    MO* m_pCarrier;
    int32_t m_nDigitCount;
    float m_fSpeed;
    int32_t m_nDirection;
    BYTE m_bShown;
    // The carrier's child index of the leftmost digit (children the carrier had before come first).
    int32_t m_nFirstChild;
    M3DOManager* m_pManager;
};
