#include "ui/styled/LinkText.h"

#include <algorithm>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VertexBuilder.h"
#include "lua/Lua.h"

namespace HostFramework {

using namespace Engine::UI;

struct LinkText::Pattern {
    std::unique_ptr<icu::RegexPattern> regex;
    Engine::Color color;
    Callback callback;
};

LinkText::LinkText() = default;
LinkText::~LinkText() = default;

void LinkText::AddRegex(const std::string& pattern, Engine::Color color, Callback callback) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parse{};
    std::unique_ptr<icu::RegexPattern> re(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), parse, status));
    if (U_FAILURE(status) || !re) throw Engine::ArgumentError("link pattern does not compile: " + pattern);
    patterns_.push_back(std::make_unique<Pattern>(Pattern{std::move(re), color, std::move(callback)}));
    SetVerticesDirty();
}

void LinkText::RemoveAllRegex() {
    patterns_.clear();
    SetVerticesDirty();
}

void LinkText::SetVerticesDirty() {
    matched_ = false;
    SetGraphicDirty();
}

const std::vector<LinkText::Span>& LinkText::spans() {
    auto* text = gameObject() ? gameObject()->GetComponent<Text>() : nullptr;
    const std::string& s = text ? text->text : matchedText_;
    if (matched_ && s == matchedText_) return spans_;
    matchedText_ = s;
    matched_ = true;
    spans_.clear();
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(s);
    for (size_t p = 0; p < patterns_.size(); ++p) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> m(patterns_[p]->regex->matcher(u, status));
        if (U_FAILURE(status)) continue;
        while (m->find(status) && U_SUCCESS(status)) {
            const int32_t b = m->start(status), e = m->end(status);
            if (e == b) continue;
            Span span;
            span.begin = size_t(u.countChar32(0, b));
            span.end = span.begin + size_t(u.countChar32(b, e - b));
            u.tempSubStringBetween(b, e).toUTF8String(span.text);
            span.color = patterns_[p]->color;
            span.pattern = p;
            const bool overlaps = std::any_of(spans_.begin(), spans_.end(), [&](const Span& o) { return span.begin < o.end && o.begin < span.end; });
            if (!overlaps) spans_.push_back(std::move(span));
        }
    }
    std::sort(spans_.begin(), spans_.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
    return spans_;
}

bool LinkText::ClickCharacter(size_t index) {
    for (const Span& s : spans()) {
        if (index >= s.begin && index < s.end) {
            // Copies: the callback may change the registrations.
            const Callback cb = patterns_[s.pattern]->callback;
            const std::string text = s.text;
            if (cb) cb(text);
            return true;
        }
    }
    return false;
}

void LinkText::ModifyMesh(VertexBuilder& vh) {
    const int quads = vh.currentVertCount() / 4;
    for (const Span& s : spans()) {
        const Engine::Color32 c = ToColor32(s.color);
        for (size_t q = s.begin; q < s.end && int(q) < quads; ++q) {
            for (int k = 0; k < 4; ++k) {
                UIVertex v;
                vh.PopulateUIVertex(v, int(q) * 4 + k);
                v.color = c;
                vh.SetUIVertex(v, int(q) * 4 + k);
            }
        }
    }
}

void LinkText::OnEvent(EventKind kind, BaseEventData& data) {
    auto* p = dynamic_cast<PointerEventData*>(&data);
    auto* text = gameObject()->GetComponent<Text>();
    auto* rt = gameObject()->GetComponent<RectTransform>();
    if (kind != EventKind::PointerClick || !p || !text || !rt) return;
    // Screen to the mesh's space (the pivot at the origin), then the quad under the point.
    const Rect screen = rt->ScreenRect();
    const glm::vec2 local = p->position - screen.min - screen.size() * rt->pivot;
    const auto& verts = text->mesh().vertices();
    for (size_t q = 0; q * 4 + 3 < verts.size(); ++q) {
        glm::vec2 lo(verts[q * 4].position), hi = lo;
        for (size_t k = 1; k < 4; ++k) {
            lo = glm::min(lo, glm::vec2(verts[q * 4 + k].position));
            hi = glm::max(hi, glm::vec2(verts[q * 4 + k].position));
        }
        if (local.x >= lo.x && local.x <= hi.x && local.y >= lo.y && local.y <= hi.y) {
            ClickCharacter(q);
            return;
        }
    }
}

namespace {
const bool registered = [] {
    Engine::Types::Register<LinkText>("HostFramework.LinkText");
    return true;
}();

// Scripts reach a link text through a RegexEventHandler's `text`.
Lua::Registration reg([] {
    Lua::Class<LinkText>("HostFramework.LinkText").Base<Engine::Component>().Method("SetVerticesDirty", &LinkText::SetVerticesDirty);
});
}  // namespace

}  // namespace HostFramework
