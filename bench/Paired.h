#pragma once
// Side-by-side timing on a noisy machine: the anchor and our path run in alternating batches inside
// one benchmark, so a drift in the machine's speed moves both alike. Reports each one's time per
// operation and their ratio (ours / anchor, in time) as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace BenchPaired {

// Seconds taken by `batch()`.
template <class F>
double Time(F&& batch) {
    auto start = std::chrono::steady_clock::now();
    batch();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Each benchmark iteration runs one anchor batch and one of ours (the order swapping each time);
// `opsPerBatch` operations a batch. The counters are the medians over the iterations.
template <class Anchor, class Ours>
void Run(benchmark::State& state, int64_t opsPerBatch, Anchor&& anchor, Ours&& ours) {
    std::vector<double> a, o, r;
    bool anchorFirst = true;
    for (auto _ : state) {
        double ta, to;
        if (anchorFirst) {
            ta = Time(anchor);
            to = Time(ours);
        } else {
            to = Time(ours);
            ta = Time(anchor);
        }
        anchorFirst = !anchorFirst;
        a.push_back(ta / double(opsPerBatch));
        o.push_back(to / double(opsPerBatch));
        r.push_back(ta > 0 ? to / ta : 0);
    }
    state.counters["anchor_ns"] = Median(a) * 1e9;
    state.counters["ours_ns"] = Median(o) * 1e9;
    state.counters["ratio"] = Median(r);
    state.SetItemsProcessed(state.iterations() * opsPerBatch);
}

}  // namespace BenchPaired
