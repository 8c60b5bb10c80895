/*
 * Turns a locked region that may wrap past the end of the data into one contiguous block, and uses
 * that block's address as the key by which Commit finds it again and splits it back into its two
 * parts.
 */
#include "dsound/LockStaging.h"

#include <algorithm>

namespace dsound {

uint8_t* LockStaging::Open(const std::vector<uint8_t>& data, DWORD offset, DWORD first, DWORD bytes)
{
    auto it = std::find_if(m_Copies.begin(), m_Copies.end(), [](const Copy& copy) { return !copy.open; });
    Copy& copy = it != m_Copies.end() ? *it : m_Copies.emplace_back();
    copy.open = true;
    copy.offset = offset;
    copy.first = first;
    copy.bytes.assign(data.begin() + offset, data.begin() + offset + first);
    // With 100 bytes of data, offset 80, first 20 and bytes 50, the copy holds data 80 to 99, then
    // 0 to 29.
    copy.bytes.insert(copy.bytes.end(), data.begin(), data.begin() + (bytes - first));
    return copy.bytes.data();
}

bool LockStaging::Commit(const void* audio1, DWORD bytes1, DWORD bytes2, std::vector<uint8_t>* data)
{
    auto it = std::find_if(m_Copies.begin(), m_Copies.end(),
                           [audio1](const Copy& copy) { return copy.open && copy.bytes.data() == audio1; });
    if (it == m_Copies.end())
        return false;
    it->open = false;
    if (!data)
        return true;
    const DWORD second = static_cast<DWORD>(it->bytes.size()) - it->first;
    std::copy_n(it->bytes.data(), std::min(bytes1, it->first), data->data() + it->offset);
    std::copy_n(it->bytes.data() + it->first, std::min(bytes2, second), data->data());
    return true;
}

}  // namespace dsound
