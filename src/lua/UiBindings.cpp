// The user-interface toolkit as the scripts see it (Engine.UI), and the component operations by
// exact kind. Graphics notice changed fields at the next canvas update.
#include <algorithm>

#include "engine/assets/Sprite.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RingOutline.h"
#include "engine/ui/Text.h"
#include "lua/Class.h"
#include "lua/ValueTypes.h"

namespace Lua {
namespace {

using namespace Engine::UI;

// Binds the widgets in the same way as the other binding files, with one convention to watch: enum
// properties cross as ints, and their setters treat bad numbers differently. Text alignment raises
// an error, the overflow modes fall back to a default, and the fit modes are clamped. Shadow and
// its derived type go through setter functions, while many other properties are bound straight to
// members.
Registration reg([] {
    using Engine::Component;
    using Engine::SceneObject;
    Class<SceneObject>("Engine.SceneObject")
        .Method("GetComponentExact",
                [](SceneObject& s, const std::string& type) -> Component* {
                    // Compares type names for equality, so asking for a base type does not find a
                    // component of a derived one. Destroyed components still in the list are
                    // skipped, the first match in component order wins, and no match gives null.
                    for (auto& c : s.components())
                        if (!c->IsDestroyed() && c->TypeName() == type) return c.get();
                    return nullptr;
                })
        .Static("Instantiate", [](Engine::Template* t, SceneObject* parent) {
            // Checked here because the template is dereferenced on the next line. The parent is
            // passed on unchecked, null included.
            if (!t) throw Engine::NullReference("Instantiate: no template");
            return Engine::Types::Instantiate(t->tree(), parent);
        });

    Class<RectTransform>("Engine.UI.RectTransform")
        .Base<Component>()
        .Property("anchorMin", &RectTransform::anchorMin)
        .Property("anchorMax", &RectTransform::anchorMax)
        .Property("pivot", &RectTransform::pivot)
        .Property("sizeDelta", &RectTransform::sizeDelta)
        .Property("anchoredPosition", &RectTransform::anchoredPosition)
        .Property("rect", [](RectTransform& r) {
            // Packs the screen rectangle as x, y, width, height, not as two corners: one that
            // starts at (10, 20) and is 100 by 50 arrives as (10, 20, 100, 50).
            const Rect s = r.ScreenRect();
            return glm::vec4(s.min.x, s.min.y, s.size().x, s.size().y);
        });
    // ForceUpdateCanvases is a static that takes no canvas and runs the whole canvas update at
    // once, for scripts that need the effect of their changes before the next regular one.
    Class<Canvas>("Engine.UI.Canvas")
        .Base<Component>()
        .Property("sortingOrder", &Canvas::sortingOrder)
        .Static("ForceUpdateCanvases", [] { CanvasUpdate::RunAll(); });
    Class<CanvasGroup>("Engine.UI.CanvasGroup")
        .Base<Component>()
        .Property("alpha", &CanvasGroup::alpha)
        .Property("interactable", &CanvasGroup::interactable)
        .Property("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    // The preferred sizes and the vertex count are computed by calls and can only be read.
    // SetVerticesDirty and Rebuild are bound here, so the derived Text and Image offer them as
    // well.
    Class<Graphic>("Engine.UI.Graphic")
        .Base<Component>()
        .Property("color", &Graphic::color)
        .Property("raycastTarget", &Graphic::raycastTarget)
        .Property("vertexCount", [](Graphic& g) { return g.mesh().currentVertCount(); })
        .Method("SetVerticesDirty", &Graphic::SetVerticesDirty)
        .Method("Rebuild", &Graphic::Rebuild)
        .Property("preferredWidth", [](Graphic& g) { return g.preferredWidth(); })
        .Property("preferredHeight", [](Graphic& g) { return g.preferredHeight(); });
    // Read-only to scripts: a different font size on screen is set through the text, not through
    // the font.
    Class<Font>("Engine.UI.Font")
        .Base<Engine::Object>()
        .Property("size", [](Font& f) { return f.size(); })
        .Property("lineHeight", [](Font& f) { return f.lineHeight(); });
    // For both overflow properties only 1 selects Overflow. Any other number, such as 0, 2 or -3,
    // gives Wrap horizontally and Truncate vertically, without an error.
    Class<Text>("Engine.UI.Text")
        .Base<Graphic>()
        .Property("text", &Text::text)
        .Property("fontSize", &Text::fontSize)
        .Property("font", [](Text& t) { return t.font.get(); }, [](Text& t, Font* f) { t.font = f; })
        .Property("alignment", [](Text& t) { return int(t.alignment); },
                  [](Text& t, int a) {
                      // Accepts 0 to 8. The test comes before the cast, so a rejected number
                      // leaves the old alignment in place instead of storing a value outside the
                      // enum.
                      if (a < 0 || a > 8) throw Engine::ArgumentError("text alignment out of range");
                      t.alignment = TextAnchor(a);
                  })
        .Property("horizontalOverflow", [](Text& t) { return int(t.horizontalOverflow); },
                  [](Text& t, int m) { t.horizontalOverflow = m == 1 ? HorizontalWrapMode::Overflow : HorizontalWrapMode::Wrap; })
        .Property("verticalOverflow", [](Text& t) { return int(t.verticalOverflow); },
                  [](Text& t, int m) { t.verticalOverflow = m == 1 ? VerticalWrapMode::Overflow : VerticalWrapMode::Truncate; })
        .Property("lineSpacing", &Text::lineSpacing);
    Class<Image>("Engine.UI.Image")
        .Base<Graphic>()
        .Property("sprite", [](Image& i) { return i.sprite.get(); }, [](Image& i, Engine::Sprite* s) { i.sprite = s; })
        .Property("fillAmount", &Image::fillAmount);
    // Reads and writes go through the accessor functions rather than the fields, so any work the
    // setters do also happens for scripts.
    Class<Shadow>("Engine.UI.Shadow")
        .Base<Component>()
        .Property("effectColor", [](Shadow& s) { return s.effectColor(); }, &Shadow::setEffectColor)
        .Property("effectDistance", [](Shadow& s) { return s.effectDistance(); }, &Shadow::setEffectDistance)
        .Property("useGraphicAlpha", [](Shadow& s) { return s.useGraphicAlpha(); }, &Shadow::setUseGraphicAlpha);
    // The colour, distance and alpha properties come from Shadow through the base; only the ring
    // settings are added.
    Class<RingOutline>("Engine.UI.RingOutline")
        .Base<Shadow>()
        .Property("ringCount", [](RingOutline& o) { return o.ringCount(); }, &RingOutline::setRingCount)
        .Property("firstSamples", [](RingOutline& o) { return o.firstSamples(); }, &RingOutline::setFirstSamples)
        .Property("sampleIncrement", [](RingOutline& o) { return o.sampleIncrement(); }, &RingOutline::setSampleIncrement);
    // Out-of-range modes are clamped rather than refused: -1 becomes 0 and 7 becomes 2. A script
    // that passes a wrong number therefore sees no error, but reads back a different value.
    Class<ContentSizeFitter>("Engine.UI.ContentSizeFitter")
        .Base<Component>()
        .Property("horizontalFit", [](ContentSizeFitter& f) { return int(f.horizontalFit); },
                  [](ContentSizeFitter& f, int m) { f.horizontalFit = ContentSizeFitter::FitMode(std::clamp(m, 0, 2)); })
        .Property("verticalFit", [](ContentSizeFitter& f) { return int(f.verticalFit); },
                  [](ContentSizeFitter& f, int m) { f.verticalFit = ContentSizeFitter::FitMode(std::clamp(m, 0, 2)); });
    // These properties are bound directly to members, with no range check in the binding.
    Class<LayoutElement>("Engine.UI.LayoutElement")
        .Base<Component>()
        .Property("ignoreLayout", &LayoutElement::ignoreLayout)
        .Property("minWidth", &LayoutElement::minWidth)
        .Property("minHeight", &LayoutElement::minHeight)
        .Property("preferredWidth", &LayoutElement::preferredWidth)
        .Property("preferredHeight", &LayoutElement::preferredHeight)
        .Property("flexibleWidth", &LayoutElement::flexibleWidth)
        .Property("flexibleHeight", &LayoutElement::flexibleHeight);
});

}  // namespace
}  // namespace Lua
