#pragma once
// Shows one subtitle sprite in the bound Subtitles image on every evaluated frame of its clip. When
// the clip ends the image keeps the last sprite.
#include <string>

#include "engine/assets/AssetLink.h"
#include "engine/assets/Sprite.h"
#include "engine/media/Playable.h"
#include "engine/media/PlayableBehaviour.h"
#include "ui/media/Subtitles.h"

namespace HostFramework {

class SubtitlesControlBehaviour : public Engine::PlayableBehaviour {
public:
    // Carried with the clip; only subSp is used.
    int32_t SubtitlesIndex = 0;
    bool _firstFrameHappened = false;
    std::string _defaultText;
    Engine::AssetLink<Engine::Sprite> subSp;

    // Reads the clip's "template" JSON.
    void Read(const nlohmann::json& data);
    void ProcessFrame(Engine::Playable& playable, Engine::Object* playerData) override;

private:
    Engine::Ref<Subtitles> _subtitles;
};

}  // namespace HostFramework
