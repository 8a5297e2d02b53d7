#include "engine/assets/AudioClip.h"

#include <cstdint>
#include <limits>

#include "engine/assets/AssetMakers.h"

namespace Engine {

ENGINE_DEFINE_ASSET_KIND(AudioClip, "Engine.AudioClip", Asset)

namespace {
uint32_t Le32(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t Le16(std::string_view b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }
}  // namespace

bool ReadWavFormat(std::string_view b, WavFormat& out, std::string& why) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") {
        why = "not a RIFF/WAVE file";
        return false;
    }
    bool haveFormat = false;
    int blockAlign = 0;
    for (size_t at = 12; b.size() - at >= 8;) {
        const std::string_view id = b.substr(at, 4);
        const size_t size = Le32(b, at + 4);
        const size_t body = at + 8;
        if (size > b.size() - body) {
            why = "WAV chunk longer than the file";
            return false;
        }
        if (id == "fmt ") {
            if (size < 16) {
                why = "WAV format chunk too short";
                return false;
            }
            out.channels = Le16(b, body + 2);
            out.frequency = int(Le32(b, body + 4) & 0x7fffffff);
            blockAlign = Le16(b, body + 12);
            if (out.channels == 0 || blockAlign == 0 || out.frequency == 0) {
                why = "WAV format without channels, block size or rate";
                return false;
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                why = "WAV data before its format";
                return false;
            }
            out.samples = size / size_t(blockAlign);
            return true;
        }
        at = body + size + (size & 1);  // chunks are padded to an even length
        if (at > b.size()) break;
    }
    why = "WAV file without data";
    return false;
}

std::shared_ptr<AudioClip> AudioClip::FromFile(std::string name, std::string_view bytes) {
    auto clip = std::make_shared<AudioClip>(std::move(name), bytes.size());
    WavFormat f;
    std::string why;
    if (ReadWavFormat(bytes, f, why) && f.samples <= size_t(std::numeric_limits<int>::max())) {
        clip->samples_ = int(f.samples);
        clip->channels_ = f.channels;
        clip->frequency_ = f.frequency;
    }
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency, bool stream) {
    if (lengthSamples <= 0) throw ArgumentError("Length of created clip must be larger than 0");
    if (channels <= 0) throw ArgumentError("Number of channels in created clip must be greater than 0");
    if (frequency <= 0) throw ArgumentError("Frequency in created clip must be greater than 0");
    if (size_t(lengthSamples) * size_t(channels) > (size_t(1) << 28)) throw ArgumentError("created clip too long");
    auto clip = std::make_shared<AudioClip>(std::move(name), 0);
    clip->samples_ = lengthSamples;
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    clip->stream_ = stream;
    clip->data_.assign(size_t(lengthSamples) * size_t(channels), 0.f);
    return clip;
}

bool AudioClip::SetData(std::span<const float> data, int offsetSamples) {
    if (offsetSamples < 0 || data_.empty()) return false;
    const size_t from = size_t(offsetSamples) * size_t(channels_);
    if (from > data_.size() || data.size() > data_.size() - from) return false;
    std::copy(data.begin(), data.end(), data_.begin() + std::ptrdiff_t(from));
    return true;
}

namespace {

std::vector<std::shared_ptr<Asset>> MakeAudioClip(std::string_view, std::string name, std::string bytes, std::string&) {
    return {AudioClip::FromFile(std::move(name), bytes)};
}

[[maybe_unused]] const bool registered = [] {
    AssetMakers::Register(AssetKind::Audio, MakeAudioClip);
    return true;
}();

}  // namespace

}  // namespace Engine
