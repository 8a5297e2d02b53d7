#include "ui/media/SubtitlesControlBehaviour.h"

#include "engine/core/SceneObject.h"

namespace HostFramework {

void SubtitlesControlBehaviour::Read(const nlohmann::json& data) {
    SubtitlesIndex = data.value("SubtitlesIndex", 0);
    _firstFrameHappened = data.value("_firstFrameHappened", false);
    _defaultText = data.value("_defaultText", std::string());
    if (auto it = data.find("subSp"); it != data.end()) subSp = Engine::AssetLink<Engine::Sprite>::FromJson(*it);
}

void SubtitlesControlBehaviour::ProcessFrame(Engine::Playable&, Engine::Object* playerData) {
    _subtitles = Engine::Ref<Subtitles>(dynamic_cast<Subtitles*>(playerData));
    Subtitles* s = _subtitles.get();
    if (!s) return;
    Engine::UI::Image* img = s->Img.get();
    if (!img) throw Engine::NullReference("Subtitles " + s->gameObject()->name() + " has no image");
    img->sprite = subSp;
    img->SetNativeSize();
}

}  // namespace HostFramework
