#include "engine/media/PlayableBehaviour.h"

namespace Engine {

void PlayableBehaviour::ProcessFrame(Playable&, Object*) {}
void PlayableBehaviour::OnBehaviourPlay(Playable&) {}
void PlayableBehaviour::OnBehaviourPause(Playable&) {}

}  // namespace Engine
