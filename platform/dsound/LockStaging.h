// The copies that a secondary buffer's locks hand out. The mixer reads the buffer itself, on another
// thread, so it never hears a region half written: Unlock writes the copy back under the mixer lock.
#pragma once

#include <dsound.h>

#include <cstdint>
#include <deque>
#include <vector>

namespace dsound {

class LockStaging {
public:
    // With the mixer lock held: a copy of the locked region, first bytes from offset and the rest from
    // the start of data. Stays valid until its Commit.
    uint8_t* Open(const std::vector<uint8_t>& data, DWORD offset, DWORD first, DWORD bytes);
    // With the mixer lock held: writes back what the writer wrote (at most what was locked) into data, or
    // nothing when data is null. false when no open lock handed out audio1.
    bool Commit(const void* audio1, DWORD bytes1, DWORD bytes2, std::vector<uint8_t>* data);

private:
    struct Copy {
        bool open = false;
        DWORD offset = 0;  // the first part starts here; the second, when there is one, at 0
        DWORD first = 0;
        std::vector<uint8_t> bytes;
    };
    std::deque<Copy> m_Copies;  // kept for the next locks; a deque, so open copies stay where they are
};

}  // namespace dsound
