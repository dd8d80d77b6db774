#pragma once
#include <cstddef>
#include <cstdint>

// IEEE 802.3 CRC-32 as zlib computes it (reflected 0xEDB88320, initial value
// all ones, final complement). With lowerCase, bytes 'A'..'Z' enter the sum as
// their lower-case letters.
uint32_t Crc32(const char* data, size_t length, bool lowerCase = false);
