#pragma once
// Sound data. A clip from a bundle keeps its encoded size and, for a WAV file, the format read from
// its header; a clip made at run time holds its samples (32-bit floats, channels interleaved).
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"

namespace Engine {

class AudioClip : public Asset {
    ENGINE_ASSET_KIND("Engine.AudioClip")
public:
    // An encoded clip of unknown format (length 0).
    AudioClip(std::string name, size_t byteLength) : Asset(std::move(name)), byteLength_(byteLength) {}
    // A clip from a file's bytes: a WAV header gives its format; other files (or an unreadable
    // header) give a clip of unknown length.
    static std::shared_ptr<AudioClip> FromFile(std::string name, std::string_view bytes);
    // A clip for samples set later with SetData.
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency, bool stream);

    size_t byteLength() const { return byteLength_; }
    int samples() const { return samples_; }  // per channel
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    bool stream() const { return stream_; }
    float length() const { return frequency_ > 0 ? float(samples_) / float(frequency_) : 0.f; }

    // Copies samples in from `offsetSamples` (per channel) on; false when they would not fit or the
    // clip holds no samples of its own.
    bool SetData(std::span<const float> data, int offsetSamples);
    std::span<const float> data() const { return data_; }

private:
    size_t byteLength_ = 0;
    int samples_ = 0, channels_ = 0, frequency_ = 0;
    bool stream_ = false;
    std::vector<float> data_;
};

// The format of a RIFF/WAVE file. Every chunk length is checked against the bytes there are.
struct WavFormat {
    int channels = 0;
    int frequency = 0;
    size_t samples = 0;  // per channel
};
bool ReadWavFormat(std::string_view bytes, WavFormat& out, std::string& why);

}  // namespace Engine
