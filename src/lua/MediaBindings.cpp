// Rendering, audio and particles of the engine as the scripts see them.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/ParticleSystem.h"
#include "lua/Class.h"
#include "lua/ValueTypes.h"

namespace Lua {
namespace {

using namespace Engine;
using Engine::Color;

// Copies the channels one to one, with no scaling or clamping, so values outside 0 to 1 pass
// through unchanged.
Color ToColor(const glm::vec4& v) { return Color{v.r, v.g, v.b, v.a}; }

Registration reg([] {
    Class<RenderTexture>("Engine.RenderTexture")
        .Base<Texture>()
        .Method("IsCreated", &RenderTexture::IsCreated)
        .Method("Release", &RenderTexture::Release)
        .Method("GetPixel", [](RenderTexture& t, int x, int y) { return ToColor(t.GetPixel(x, y)); })
        .Method("WritePng", [](RenderTexture& t, const std::string& path) { t.WritePng(path); });

    Class<Shader>("Engine.Shader")
        .Base<Object>()
        .Static("Find", [](const std::string& name) { return Shader::Find(name); })
        .Static("PropertyToID", [](const std::string& name) { return Shader::PropertyToID(name); });

    // Properties by name or by id: a number selects by id, a text by name.
    auto id = [](const Value& key) {
        if (key.kind() == Value::Kind::Number || key.kind() == Value::Kind::Integer) {
            // Ids are what PropertyToID gave: whole numbers in its range. A fraction, a number past
            // the range or a non-finite one names no property (and converting it would be undefined).
            const double n = key.AsNumber();
            if (!(n >= double(INT32_MIN) && n <= double(INT32_MAX)) || n != std::floor(n))
                throw ArgumentError("a material property id is a whole number within the id range");
            return int(n);
        }
        if (key.kind() == Value::Kind::Text) return Shader::PropertyToID(key.AsText());
        throw ArgumentError("a material property is named by a text or a property id");
    };
    Class<Material>("Engine.Material")
        .Base<Object>()
        .Property("shader", [](Material& m) { return m.shader(); }, [](Material& m, Shader* s) { m.setShader(s); })
        .Property("mainTextureOffset", &Material::mainTextureOffset)
        .Method("SetInt", [id](Material& m, const Value& k, int v) { m.SetInt(id(k), v); })
        .Method("SetFloat", [id](Material& m, const Value& k, float v) { m.SetFloat(id(k), v); })
        .Method("SetColor", [id](Material& m, const Value& k, const Color& v) { m.SetColor(id(k), v); })
        .Method("SetTexture", [id](Material& m, const Value& k, Texture* v) { m.SetTexture(id(k), v); })
        .Method("GetInt", [id](Material& m, const Value& k) { return m.GetInt(id(k)); })
        .Method("GetFloat", [id](Material& m, const Value& k) { return m.GetFloat(id(k)); })
        .Method("GetColor", [id](Material& m, const Value& k) { return m.GetColor(id(k)); })
        .Method("GetTexture", [id](Material& m, const Value& k) { return m.GetTexture(id(k)); })
        .Method("HasProperty", [id](Material& m, const Value& k) { return m.HasProperty(id(k)); });

    Class<Renderer>("Engine.Renderer")
        .Base<Component>()
        .Property("sharedMaterial", [](Renderer& r) { return r.sharedMaterial(); })
        .Property("material", [](Renderer& r) { return r.material(); })
        .Property("materials", [](Renderer& r) {
            std::vector<Material*> out;
            for (auto& m : r.materials()) out.push_back(m.get());
            return out;
        });

    Class<AudioClip>("Engine.AudioClip")
        .Base<Object>()
        .Property("length", [](AudioClip& c) { return c.length(); })
        .Property("samples", [](AudioClip& c) { return c.samples(); })
        .Property("channels", [](AudioClip& c) { return c.channels(); })
        .Property("frequency", [](AudioClip& c) { return c.frequency(); })
        .Method("SetData", [](AudioClip& c, const std::vector<float>& data, int offset) { return c.SetData(data, offset); })
        .Static("Create", [](const std::string& name, int samples, int channels, int frequency, bool stream) {
            return Owned<AudioClip>{AudioClip::Create(name, samples, channels, frequency, stream)};
        });

    Class<AudioSource>("Engine.AudioSource")
        .Base<Component>()
        .Property("clip", [](AudioSource& s) { return s.clip.get(); }, [](AudioSource& s, AudioClip* c) { s.clip = c; })
        .Property("loop", &AudioSource::loop)
        .Property("volume", [](AudioSource& s) { return s.volume(); }, [](AudioSource& s, float v) { s.setVolume(v); })
        .Property("isPlaying", [](AudioSource& s) { return s.isPlaying(); })
        .Property("time", [](AudioSource& s) { return s.time(); })
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("PlayOneShot", [](AudioSource& s, AudioClip* c, std::optional<float> scale) { s.PlayOneShot(c, scale.value_or(1.f)); });

    Class<ParticleSystem>("Engine.ParticleSystem")
        .Base<Component>()
        .Property("time", [](ParticleSystem& p) { return p.time(); })
        .Method("Simulate", [](ParticleSystem& p, float t, std::optional<bool> withChildren, std::optional<bool> restart,
                               std::optional<bool> fixedTimeStep) {
            p.Simulate(t, withChildren.value_or(true), restart.value_or(true), fixedTimeStep.value_or(true));
        });
});

}  // namespace
}  // namespace Lua
