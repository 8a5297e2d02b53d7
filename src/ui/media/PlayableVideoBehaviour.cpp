#include "ui/media/PlayableVideoBehaviour.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"

namespace HostFramework {

void PlayableVideoBehaviour::ProcessFrame(Engine::Playable& playable, Engine::Object* playerData) {
    if (!playerData) {
        _player.reset();
        return;
    }
    auto* player = dynamic_cast<Engine::VideoPlayer*>(playerData);
    if (!player)
        throw Engine::InvalidCast("PlayableVideoBehaviour: bound object " + playerData->name() + " (" +
                                  std::string(playerData->TypeName()) + ") is not a video player");
    _player = Engine::Ref<Engine::VideoPlayer>(player);
    PrepareVideo();
    if (player->timeReference != Engine::VideoTimeReference::InternalTime)
        player->timeReference = Engine::VideoTimeReference::InternalTime;

    const double seekTime = std::max(playable.GetTime() + double(Offset), 0.0);
    const double frameDelta = Engine::Runtime::Current().clock().unscaledDeltaTime;
    const double timelineDelta = playable.GetTime() - playable.GetPreviousTime();
    if (std::abs(frameDelta - timelineDelta) < kInStep) {
        if (!player->isPlaying()) player->Play();
    } else {
        player->setTime(seekTime);
        player->Pause();
    }
}

void PlayableVideoBehaviour::OnBehaviourPause(Engine::Playable&) {
    if (auto* p = _player.get()) p->Pause();
}

void PlayableVideoBehaviour::PrepareVideo() {
    Engine::VideoClip* clip = Clip.get();
    Engine::VideoPlayer* p = _player.get();
    if (!clip || !p || p->clip.get() == clip) return;
    p->SetClip(clip);
    p->Prepare();
}

}  // namespace HostFramework
