// Clip lengths from WAV headers, including headers that lie about their chunks, and clips made
// from samples.
#include <gtest/gtest.h>

#include <vector>

#include "engine/assets/AudioClip.h"
#include "support/Wav.h"

namespace {

using Engine::AudioClip;
using TestSupport::PutLe;
using TestSupport::WavBytes;

// Builds one second of mono sound with an extra chunk between the format chunk and the data. RIFF
// chunks start on even offsets, so an odd size gets a filler byte that the size field doesn't
// count: size 5 writes 6 bytes. The new chunk's id sits at 36 to 39 and its size at 40 to 43, the
// bytes the 4 GiB case overwrites.
std::string WithChunkBeforeData(uint32_t size) {
    std::string w = WavBytes(1, 8000, 8000);
    std::string extra = "LIST";
    PutLe(extra, size, 4);
    extra.append(size + (size & 1), 'x');
    w.insert(36, extra);  // after the format chunk
    return w;
}

TEST(AudioClipTest, LengthComesFromTheWavHeaderAndBadHeadersGiveAClipOfUnknownLength) {
    std::string truncated = WavBytes(1, 8000, 8000);
    // Keeps the header whole, but the data chunk still claims all 8000 samples.
    truncated.resize(100);
    std::string shortFormat = WavBytes(1, 8000, 10);
    shortFormat[16] = 8;  // the format chunk claims 8 bytes
    std::string noChannels = WavBytes(1, 8000, 10);
    // Low byte of the little-endian channel count; the high byte is already 0.
    noChannels[22] = 0;
    struct Case {
        const char* name;
        std::string bytes;
        // samples counts per channel, so stereo 22050 at 44100 Hz lasts 0.5 s, not 1 s.
        int samples, channels, frequency;
        float length;
    } cases[] = {
        {"mono 8 kHz, one second", WavBytes(1, 8000, 8000), 8000, 1, 8000, 1.f},
        {"stereo 44.1 kHz, half a second", WavBytes(2, 44100, 22050), 22050, 2, 44100, 0.5f},
        {"odd-sized chunk before the data is padded", WithChunkBeforeData(5), 8000, 1, 8000, 1.f},
        {"data chunk longer than the file", truncated, 0, 0, 0, 0.f},
        {"chunk size near 4 GiB", WithChunkBeforeData(0).replace(40, 4, "\xff\xff\xff\xff"), 0, 0, 0, 0.f},
        {"format chunk too short", shortFormat, 0, 0, 0, 0.f},
        {"no channels", noChannels, 0, 0, 0, 0.f},
        {"not a WAV file", std::string(12, 'x'), 0, 0, 0, 0.f},
        {"empty", "", 0, 0, 0, 0.f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = AudioClip::FromFile("theme", c.bytes);
        // Holds for refused headers too: the clip still exists and reports the size of its bytes,
        // with the other values at zero.
        EXPECT_EQ(clip->byteLength(), c.bytes.size());
        EXPECT_EQ(clip->samples(), c.samples);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.frequency);
        EXPECT_FLOAT_EQ(clip->length(), c.length);
    }
}

TEST(AudioClipTest, CreatedClipsTakeSamplesThatFitAndRefuseTheRest) {
    auto clip = AudioClip::Create("Voice", 4, 2, 8000, false);
    EXPECT_FLOAT_EQ(clip->length(), 4.f / 8000.f);
    const std::vector<float> two = {0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_TRUE(clip->SetData(two, 2));  // frames 2 and 3 of both channels
    EXPECT_EQ(std::vector<float>(clip->data().begin(), clip->data().end()),
              (std::vector<float>{0, 0, 0, 0, 0.1f, 0.2f, 0.3f, 0.4f}));
    // Offsets count frames: two stereo frames at 3 would need frames 3 and 4, and the clip ends at
    // 3.
    EXPECT_FALSE(clip->SetData(two, 3));
    EXPECT_FALSE(clip->SetData(two, -1));
    // Four values would exactly fill this mono clip of 4 samples, so size isn't the reason for the
    // refusal.
    EXPECT_FALSE(AudioClip::FromFile("theme", WavBytes(1, 8000, 4))->SetData(two, 0)) << "a file's clip holds no samples";
    EXPECT_THROW(AudioClip::Create("Voice", 0, 1, 8000, false), Engine::ArgumentError);
    EXPECT_THROW(AudioClip::Create("Voice", 1, 0, 8000, false), Engine::ArgumentError);
}

}  // namespace
