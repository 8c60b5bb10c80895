// Unpacks arbitrary bytes as a packed stream, and checks that packing the same bytes unpacks to them again.
#include "engine/script/LZWCodec.h"

#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint32_t length = static_cast<uint32_t>(size);
    CLZWCodec codec;
    uint8_t* expanded = nullptr;
    codec.Expand(expanded, data, length);
    delete[] expanded;

    uint8_t* packed = nullptr;
    const uint32_t packedLength = codec.Compress(packed, data, length);
    std::unique_ptr<uint8_t[]> packedOwner(packed);
    uint8_t* unpacked = nullptr;
    const uint32_t unpackedLength = codec.Expand(unpacked, packed, packedLength);
    std::unique_ptr<uint8_t[]> unpackedOwner(unpacked);
    if (codec.WasDamaged() || unpackedLength != length || (length && std::memcmp(unpacked, data, length) != 0))
        std::abort();
    return 0;
}
