#include "engine/assets/Sprite.h"

namespace Engine {

ENGINE_DEFINE_ASSET_KIND(Sprite, "Engine.Sprite", Asset)

}  // namespace Engine
