#pragma once
// The object a subtitle track drives: the image that shows the current subtitle.
#include "engine/core/Component.h"
#include "engine/ui/Image.h"

namespace HostFramework {

class Subtitles : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.Subtitles")
public:
    Engine::Ref<Engine::UI::Image> Img;
};

}  // namespace HostFramework
