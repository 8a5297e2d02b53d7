// The sound manager over the engine's recorded audio sources: background sequences, effects at
// their own volume whatever the music's, and voice clips from raw samples.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "lua/Lua.h"
#include "support/RuntimeFixture.h"
#include "support/Wav.h"
#include "ui/media/SoundManager.h"

namespace {

using Engine::AudioSource;
using HostFramework::SoundManager;
using Call = AudioSource::Call;

// Drives the sound manager and reads the results from the calls its audio sources record, from the
// captured log and from the sources' own state. Background music and voices run on two separate
// sources, while effects are one-shots that leave the music playing. The fixture steps one frame
// before a test begins, because the manager has its sources ready only after that. Voices are made
// from raw samples, in C++ and from a Lua script alike.
class SoundManagerTest : public TestSupport::RuntimeFixture {
protected:
    SoundManagerTest() {
        sound = Engine::SceneObject::Create("GameManager")->AddComponent<SoundManager>();
        rt.StepFrames(1);
    }
    // What the background source was told, as "kind clip loop".
    std::vector<std::string> BackgroundCalls() const {
        std::vector<std::string> out;
        // The list holds the source's whole history, so a test that wants its own part must
        // remember where it began. A looping Play of "battle" reads "play battle loop".
        for (auto& c : sound->BGaudio()->calls())
            out.push_back(std::string(c.kind == Call::Play ? "play " : c.kind == Call::Stop ? "stop " : "one-shot ") + c.clip +
                          (c.loop ? " loop" : ""));
        return out;
    }

    SoundManager* sound = nullptr;
    // The fixture owns the clips for the length of a test, so the raw pointers handed out with
    // get() stay valid.
    std::shared_ptr<Engine::AudioClip> theme = Engine::AudioClip::FromFile("theme", TestSupport::WavBytes(1, 8000, 8000));
    std::shared_ptr<Engine::AudioClip> battle = Engine::AudioClip::FromFile("battle", TestSupport::WavBytes(1, 8000, 8000));
    std::shared_ptr<Engine::AudioClip> hit = Engine::AudioClip::FromFile("hit", TestSupport::WavBytes(1, 8000, 800));
};

TEST_F(SoundManagerTest, FirstFrameTakesTheObjectsSourceAndAddsAVoiceSource) {
    ASSERT_TRUE(sound->BGaudio());
    ASSERT_TRUE(sound->VoiceAudio());
    EXPECT_NE(sound->BGaudio(), sound->VoiceAudio());
    // GetComponent gives a single source although the object now carries two, and it must be the
    // one used for the background.
    EXPECT_EQ(sound->gameObject()->GetComponent<AudioSource>(), sound->BGaudio());
}

TEST_F(SoundManagerTest, BackgroundSequences) {
    struct Case {
        const char* name;
        std::vector<std::pair<char, Engine::AudioClip*>> steps;  // 'p' PlayBacksound, 's' StopBackground
        std::vector<std::string> calls;
        Engine::AudioClip* clipAfter;
    } cases[] = {
        {"play", {{'p', theme.get()}}, {"play theme loop"}, theme.get()},
        {"the playing clip again starts it over", {{'p', theme.get()}, {'p', theme.get()}}, {"play theme loop", "play theme loop"}, theme.get()},
        {"another clip stops and clears first",
         {{'p', theme.get()}, {'p', battle.get()}},
         {"play theme loop", "stop theme loop", "play battle loop"},
         battle.get()},
        {"stop clears the clip", {{'p', theme.get()}, {'s', nullptr}}, {"play theme loop", "stop theme loop"}, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left behind. With no clip set, the first play of a case
        // has nothing to stop, and the count taken next leaves this reset out of the comparison.
        sound->StopBackground();
        const size_t before = sound->BGaudio()->calls().size();
        for (auto& [op, clip] : c.steps) op == 'p' ? sound->PlayBacksound(clip) : sound->StopBackground();
        auto calls = BackgroundCalls();
        EXPECT_EQ(std::vector<std::string>(calls.begin() + std::ptrdiff_t(before), calls.end()), c.calls);
        EXPECT_EQ(sound->BGaudio()->clip.get(), c.clipAfter);
        EXPECT_EQ(sound->BGaudio()->isPlaying(), c.clipAfter != nullptr);
    }
}

TEST_F(SoundManagerTest, EffectsSoundAtEffectVolumeWhateverTheMusicsVolume) {
    Engine::LogCapture log;
    sound->effectVolume = 0.5f;
    sound->PlayBacksound(theme.get());
    // At a music volume of 0, an effect merely multiplied by the music's volume would be silent,
    // yet the log must show 0.5 here too.
    for (float music : {1.f, 0.25f, 0.f}) {
        sound->BGaudio()->setVolume(music);
        sound->PlaySoundEffect(hit.get());
    }
    EXPECT_EQ(log.Count("audio: one-shot hit volume=0.5"), 3u);
    EXPECT_TRUE(log.Contains("audio: play theme loop=true volume=1"));
    EXPECT_TRUE(sound->BGaudio()->isPlaying()) << "an effect does not stop the music";
    const size_t calls = log.Entries().size();
    sound->PlaySoundEffect(nullptr);
    EXPECT_EQ(log.Entries().size(), calls) << "no clip, nothing played";
}

TEST_F(SoundManagerTest, VoiceOf16000SamplesPlaysTwoSecondsAndTheReplacedClipIsReleased) {
    sound->PlayVoice(std::vector<float>(16000, 0.25f));
    // The Ref does not keep the clip alive: it turns false once the clip is destroyed, which the
    // check after the second PlayVoice relies on.
    Engine::Ref<Engine::AudioClip> first = sound->VoiceAudio()->clip;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name(), "Voice");
    EXPECT_EQ(first->channels(), 1);
    EXPECT_EQ(first->frequency(), 8000);
    EXPECT_FLOAT_EQ(first->length(), 2.f);
    EXPECT_FLOAT_EQ(first->data()[15999], 0.25f);
    rt.StepFrames(95, 0.02);  // 1.9 s
    EXPECT_TRUE(sound->VoiceAudio()->isPlaying());
    // Ten more frames bring the time to 105 * 0.02 = 2.1 s, just past the 2 s that 16000 samples
    // last at 8000 Hz.
    rt.StepFrames(10, 0.02);
    EXPECT_FALSE(sound->VoiceAudio()->isPlaying());

    sound->PlayVoice({0.5f});
    EXPECT_FALSE(first) << "the previous voice clip is gone";
    EXPECT_TRUE(sound->VoiceAudio()->clip);
    EXPECT_THROW(sound->PlayVoice({}), Engine::ArgumentError);
}

TEST_F(SoundManagerTest, ScriptsPlayVoicesFromSampleTables) {
    Lua::SearchPaths::Clear();
    Lua::State state;
    state.BindClasses();
    state.SetGlobal("sound", sound);
    // The clip is fetched before the failing call, and isPlaying is read after it. The values
    // returned therefore also show that a refused empty table leaves the running voice alone.
    auto result = state.DoString(R"(
        local samples = {}
        for i = 1, 16000 do samples[i] = 0 end
        sound:PlayVoice(samples)
        local clip = sound.VoiceAudio.clip
        local ok = pcall(function() sound:PlayVoice({}) end)
        sound.effectVolume = 0.5
        return clip.length, clip.channels, clip.frequency, sound.VoiceAudio.isPlaying, ok, sound.effectVolume
    )");
    ASSERT_EQ(result.size(), 6u);
    EXPECT_EQ(result[0].AsNumber(), 2);
    EXPECT_EQ(result[1].AsNumber(), 1);
    EXPECT_EQ(result[2].AsNumber(), 8000);
    EXPECT_TRUE(result[3].AsBool());
    EXPECT_FALSE(result[4].AsBool()) << "an empty sample list is an error";
    EXPECT_FLOAT_EQ(sound->effectVolume, 0.5f);
}

}  // namespace
