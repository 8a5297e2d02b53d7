#!/usr/bin/env python3
"""Reads the benchmark JSON files of scripts/bench and prints the table: what, anchor, ours,
ratio, goal and whether the goal is met. Figures are the medians of the repetitions."""
import json
import os
import sys


def load(folder):
    runs = {}
    for file in sorted(os.listdir(folder)):
        if not file.endswith(".json"):
            continue
        with open(os.path.join(folder, file)) as f:
            try:
                data = json.load(f)
            except json.JSONDecodeError:
                continue
        single = {}
        for b in data.get("benchmarks", []):
            if b.get("error_occurred"):
                continue
            name = b.get("run_name", b["name"])
            if b.get("run_type") == "aggregate":
                if b.get("aggregate_name") == "median":
                    runs[name] = b
            else:
                single.setdefault(name, b)
        for name, b in single.items():
            runs.setdefault(name, b)
    return runs


def main(folder):
    runs = load(folder)
    rows = []

    def get(name, key):
        b = runs.get(name)
        return None if b is None or key not in b else float(b[key])

    def add(what, anchor, ours, ratio, goal, met):
        status = "-" if met is None else ("met" if met else "NOT MET")
        rows.append((what, anchor, ours, ratio, goal, status))

    def fmt(v, unit="", digits=2):
        return "n/a" if v is None else f"{v:.{digits}f}{unit}"

    for size in (16, 256, 4096, 16384):
        name = f"BM_DecodeReceives/{size}"
        ns, allocs, pool = get(name, "ns_per_frame"), get(name, "allocs_per_frame"), get(name, "pool_kib")
        add(f"frame decode, {size} B payload, 1 KiB receives", "-",
            f"{fmt(ns and ns * 1e9, ' ns/frame', 0)}, {fmt(allocs, ' alloc/frame', 3)}, pool {fmt(pool, ' KiB', 0)}",
            "-", "0 alloc/frame", None if allocs is None else allocs < 0.001)

    for size in (16, 512, 4096, 16384):
        name = f"BM_RoundTripChannelVsAsio/{size}/iterations:30/real_time"
        ours, anchor = get(name, "ours_rt_per_s"), get(name, "anchor_rt_per_s")
        time_ratio = get(name, "ratio")  # ours / anchor in time, paired batches
        ratio = 1 / time_ratio if time_ratio else None
        goal = size in (16, 512)
        add(f"TCP round trip busy, {size} B", f"Asio {fmt(anchor, ' rt/s', 0)}", fmt(ours, " rt/s", 0),
            fmt(ratio, "x"), ">= 0.8x" if goal else "-", (None if ratio is None else ratio >= 0.8) if goal else None)
    for size in (16, 512, 4096, 16384):
        allocs = get(f"BM_RoundTripChannelVsAsio/{size}/iterations:30/real_time", "allocs_per_rt")
        add(f"TCP allocations per round trip, {size} B", "-", fmt(allocs, " alloc/rt"), "-", "0",
            None if allocs is None else allocs < 0.01)
    for size in (16, 512, 4096, 16384):
        frames = get(f"BM_RoundTripChannelFramePaced/{size}/iterations:20/real_time", "frames_per_rt")
        add(f"TCP round trip at 60 fps, {size} B", "1 frame", fmt(frames, " frames/rt"), fmt(frames, "x"), "-", None)

    over = get("BM_PoolSizeAfterLongRun/iterations:1", "pool_over_peak")
    pool = get("BM_PoolSizeAfterLongRun/iterations:1", "pool_kib")
    peak = get("BM_PoolSizeAfterLongRun/iterations:1", "peak_live_kib")
    add("byte pool size after a long interleaved run", f"peak live {fmt(peak, ' KiB', 0)}", fmt(pool, " KiB", 0),
        fmt(over, "x"), "<= 4x", None if over is None else over <= 4)

    for what, name in (("script call, Function::Call", "FunctionCallVsRawPcall/iterations:200"),
                       ("script hook, Table::CallField", "CallFieldVsRawPcall/iterations:200")):
        a, o, r = get(name, "anchor_ns"), get(name, "ours_ns"), get(name, "ratio")
        add(what, f"lua_pcall {fmt(a, ' ns', 0)}", fmt(o, " ns", 0), fmt(r, "x"), "<= 2x",
            None if r is None else r <= 2)

    for funcs, iters in ((10, 400), (1000, 100)):
        name = f"PlainVsEncryptedChunk/{funcs}/iterations:{iters}"
        a, o, r = get(name, "anchor_ns"), get(name, "ours_ns"), get(name, "ratio")
        add(f"encrypted chunk load, {funcs} functions", f"plain {fmt(a and a / 1e3, ' us')}",
            fmt(o and o / 1e3, " us"), fmt(r, "x"), "-", None)

    for assets, iters in ((2000, 10), (5000, 6)):
        name = f"BM_LargeBundleVsLibzip/{assets}/iterations:{iters}"
        a, o, r = get(name, "anchor_ns"), get(name, "ours_ns"), get(name, "ratio")
        rate = 1 / r if r else None
        goal = assets == 5000
        add(f"bundle of {assets} assets: open, load each, close", f"libzip {fmt(a and a / 1e6, ' ms')}",
            fmt(o and o / 1e6, " ms"), fmt(rate, "x rate"), ">= 0.9x" if goal else "-",
            (None if rate is None else rate >= 0.9) if goal else None)

    ours = get("BM_DownloadRoutine/iterations:3/real_time", "bytes_per_second")
    curl = get("BM_DownloadCurlCommand/iterations:3/real_time", "bytes_per_second")
    longest = get("BM_DownloadRoutine/iterations:3/real_time", "longest_frame_ms")
    busy = get("BM_DownloadRoutine/iterations:3/real_time", "main_busy_share")
    dl_frames = get("BM_DownloadRoutine/iterations:3/real_time", "frames")
    dl_slow = get("BM_DownloadRoutine/iterations:3/real_time", "frames_over_20ms")
    add("download 200 MB at 60 fps: rate", f"curl {fmt(curl and curl / 1e6, ' MB/s', 0)}",
        fmt(ours and ours / 1e6, " MB/s", 0), fmt(ours / curl if ours and curl else None, "x"), "-", None)
    add("download 200 MB at 60 fps: longest frame", "16.7 ms frame",
        f"{fmt(longest, ' ms', 1)} (main thread busy {fmt(busy and busy * 100, '%', 0)}, "
        f"{fmt(dl_slow, '', 0)} of {fmt(dl_frames, '', 0)} frames over 20 ms)",
        fmt(longest / 16.667 if longest else None, "x"), "<= 20 ms", None if longest is None else longest <= 20)
    md5 = get("BM_Md5Check/iterations:3/real_time", "bytes_per_second")
    md5sum = get("BM_Md5sumCommand/iterations:3/real_time", "bytes_per_second")
    add("MD5 of 200 MB, frame-sliced", f"md5sum {fmt(md5sum and md5sum / 1e6, ' MB/s', 0)}",
        fmt(md5 and md5 / 1e6, " MB/s", 0), fmt(md5 / md5sum if md5 and md5sum else None, "x"), "-", None)

    for mib in (16, 64, 128):
        name = f"BM_PatchApplyFramePaced/{mib}/iterations:4/real_time"
        a, o, r = get(name, "anchor_ms"), get(name, "ours_ms"), get(name, "ratio")
        acpu, ocpu = get(name, "anchor_cpu_ms"), get(name, "ours_cpu_ms")
        add(f"patch apply {mib} MiB archive, 60 fps with jobs: time",
            f"curl+md5sum+unzip {fmt(a, ' ms', 0)} (cpu {fmt(acpu, ' ms', 0)})",
            f"{fmt(o, ' ms', 0)} (cpu {fmt(ocpu, ' ms', 0)})", fmt(r, "x"), "<= 1.25x", None if r is None else r <= 1.25)
    # The longest frame counts the one the plan ends in (written to the patch number), shown apart too.
    for mib in (16, 64, 128):
        name = f"BM_PatchApplyFramePaced/{mib}/iterations:4/real_time"
        longest, last = get(name, "longest_frame_ms"), get(name, "last_frame_ms")
        frames, slow = get(name, "frames"), get(name, "frames_over_20ms")
        add(f"patch apply {mib} MiB archive, 60 fps: longest frame", "16.7 ms frame",
            f"{fmt(longest, ' ms', 1)}, last {fmt(last, ' ms', 1)} ({fmt(slow, '', 0)} of {fmt(frames, '', 0)} frames over 20 ms)",
            fmt(longest / 16.667 if longest else None, "x"), "<= 20 ms", None if longest is None else longest <= 20)

    boot = get("BM_FramesToInitOK/iterations:20", "frames_to_OnInitOK")
    boot_ms = get("BM_FramesToInitOK/iterations:20", "real_time")
    add("boot to Game.OnInitOK, nothing to update, 60 fps", "-",
        f"{fmt(boot, ' frames', 1)} ({fmt(boot_ms, ' ms', 0)})", "-", "-", None)

    header = ("what", "anchor", "ours", "ratio", "goal", "")
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(6)]
    line = lambda r: "| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |"
    print(line(header))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "build-bench/bench-results")
