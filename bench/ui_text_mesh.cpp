// Rebuilding the mesh of a 200-character text with a gradient and the 5/4/4 ring outline (61 quads
// a character): the cost the styled texts pay each time their text or style changes.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RingOutline.h"
#include "engine/ui/Text.h"
#include "ui/styled/CustomGradient.h"

namespace {

void BM_OutlinedGradientText(benchmark::State& state) {
    Engine::Runtime rt;
    Engine::UI::FixedFont font("Bench");
    font.Set(20, 24, {}, 11.f);
    auto* o = Engine::SceneObject::Create("Title");
    Engine::UI::RectOf(o)->sizeDelta = {4000, 400};
    auto* text = o->AddComponent<Engine::UI::Text>();
    text->font = &font;
    text->text.reserve(200);
    for (int i = 0; i < 200; ++i) text->text += i % 40 == 39 ? '\n' : char('a' + i % 26);
    auto* gradient = o->AddComponent<HostFramework::CustomGradient>();
    gradient->topColor = {255, 220, 80, 255};
    auto* ring = o->AddComponent<Engine::UI::RingOutline>();
    ring->setEffectDistance({2, 2});
    ring->setRingCount(5);
    ring->setFirstSamples(4);
    ring->setSampleIncrement(4);

    int64_t vertices = 0;
    for (auto _ : state) {
        text->Rebuild();
        vertices += text->mesh().currentVertCount();
        benchmark::DoNotOptimize(text->mesh().vertices().data());
    }
    state.counters["vertices"] = benchmark::Counter(double(vertices), benchmark::Counter::kIsRate);
    state.counters["quads"] = double(text->mesh().currentIndexCount() / 6);
}
BENCHMARK(BM_OutlinedGradientText)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
