/*
 * Assembles a 44-byte header field by field, little-endian through PutLe, then appends the zeroed
 * samples.
 */
#pragma once
// Builds RIFF/WAVE bytes for tests: 16-bit PCM with a silent data chunk.
#include <cstdint>
#include <string>

namespace TestSupport {

inline void PutLe(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

inline std::string WavBytes(int channels, int frequency, uint32_t frames) {
    // Two bytes per sample: 2 channels and 100 frames give block 4, data 400 and a RIFF size of
    // 436, which leaves out the first 8 bytes.
    const uint32_t block = uint32_t(channels) * 2, data = frames * block;
    std::string w = "RIFF";
    PutLe(w, 36 + data, 4);
    w += "WAVEfmt ";
    PutLe(w, 16, 4);
    PutLe(w, 1, 2);
    PutLe(w, uint32_t(channels), 2);
    PutLe(w, uint32_t(frequency), 4);
    PutLe(w, uint32_t(frequency) * block, 4);
    PutLe(w, block, 2);
    PutLe(w, 16, 2);
    w += "data";
    PutLe(w, data, 4);
    w.append(data, '\0');
    return w;
}

}  // namespace TestSupport
