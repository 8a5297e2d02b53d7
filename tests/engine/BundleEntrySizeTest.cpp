// Bundles whose ZIP directory lies about an entry's size: the load of that entry fails with a clear
// error before anything of the declared size is allocated, and the rest of the bundle still works.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/BundleTestSupport.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/EngineSettings.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Log.h"

using namespace Engine;

namespace {

// One entry of a hand-made archive: its real bytes and the sizes its headers declare.
struct RawEntry {
    std::string name;
    std::string data;
    bool deflate = false;
    uint64_t declaredSize = UINT64_MAX;  // UINT64_MAX: the real unpacked size
};

void Put16(std::string& s, uint32_t v) {
    for (int i = 0; i < 2; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
void Put64(std::string& s, uint64_t v) {
    for (int i = 0; i < 8; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}

std::string RawDeflate(const std::string& in) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, in.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Writes the headers by hand: a packer would never declare a size its data does not have. Sizes
// beyond 32 bits go into a Zip64 extra field.
std::string BuildArchive(const std::vector<RawEntry>& entries) {
    std::string out, central;
    for (const auto& e : entries) {
        std::string stored = e.deflate ? RawDeflate(e.data) : e.data;
        uint64_t size = e.declaredSize == UINT64_MAX ? e.data.size() : e.declaredSize;
        uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                                   static_cast<uInt>(e.data.size())));
        bool zip64 = size >= 0xffffffffu;
        std::string extra;
        if (zip64) {
            Put16(extra, 1);
            Put16(extra, 16);
            Put64(extra, size);
            Put64(extra, stored.size());
        }
        auto header = [&](std::string& s, bool isCentral) {
            Put32(s, isCentral ? 0x02014b50 : 0x04034b50);
            if (isCentral) Put16(s, 0x031e);
            Put16(s, zip64 ? 45 : 20);
            Put16(s, 0);
            Put16(s, e.deflate ? 8 : 0);
            Put16(s, 0);
            Put16(s, 0x21);
            Put32(s, crc);
            Put32(s, zip64 ? 0xffffffffu : static_cast<uint32_t>(stored.size()));
            Put32(s, zip64 ? 0xffffffffu : static_cast<uint32_t>(size));
            Put16(s, static_cast<uint32_t>(e.name.size()));
            Put16(s, static_cast<uint32_t>(extra.size()));
        };
        uint32_t offset = static_cast<uint32_t>(out.size());
        header(out, false);
        out += e.name + extra + stored;
        header(central, true);
        Put16(central, 0);  // comment
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal attributes
        Put32(central, 0);  // external attributes
        Put32(central, offset);
        central += e.name + extra;
    }
    uint32_t centralOffset = static_cast<uint32_t>(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

}  // namespace

TEST(BundleEntrySizes, ALyingEntryFailsAloneWithAClearErrorAndTheRestStillLoads) {
    const std::string text = "hello bundle";
    const std::string zeros(4096, '\0');
    struct Case {
        const char* what;
        RawEntry liar;
        const char* error;
    } cases[] = {
        // A 115-byte kind of bundle that used to make the reader allocate and zero-fill 4 GiB.
        {"stored, 4 GiB", {"Assets/Big.txt", text, false, 0xfffffff0u}, "declares 4294967280 bytes, more than the limit"},
        // Sizes this large used to throw out of the load.
        {"zip64, 2^62", {"Assets/Big.txt", text, false, uint64_t(1) << 62}, "more than the limit"},
        {"stored, one byte more than it stores", {"Assets/Big.txt", text, false, text.size() + 1}, "but stores 12"},
        {"deflate, beyond any ratio", {"Assets/Big.txt", zeros, true, Settings::MaxBundleEntrySize},
         "compressed bytes can hold"},
        {"deflate, a little more than it holds", {"Assets/Big.txt", zeros, true, zeros.size() + 100},
         "holds 4096 bytes, not the 4196 it declares"},
        {"scene, 4 GiB", {"Assets/Big.scene", R"({"name": "Big"})", false, 0xfffffff0u}, "declares 4294967280 bytes"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        BundleTest::TempDir tmp;
        BundleTest::WriteFile(tmp / "liar.bundle",
                              BuildArchive({{"Assets/First.txt", "first"}, c.liar, {"Assets/Last.txt", "last", true}}));
        LogCapture log;
        std::shared_ptr<AssetBundle> b;
        ASSERT_NO_THROW(b = AssetBundle::LoadFromFile(BundleTest::In(tmp, "liar.bundle")));
        ASSERT_TRUE(b);
        if (c.liar.name.ends_with(".scene")) {
            EXPECT_FALSE(b->ReadScene("Big"));
        } else {
            ASSERT_NO_THROW(EXPECT_FALSE(b->LoadAsset("Big")));
            EXPECT_FALSE(b->LoadAsset("Big"));  // reported once
        }
        EXPECT_EQ(log.Count("cannot read entry " + c.liar.name + " of bundle"), 1u);
        EXPECT_TRUE(log.Contains(c.error));
        // The entries around it, and the bundle itself, are untouched.
        EXPECT_EQ(b->LoadAsset<TextAsset>("First")->text(), "first");
        EXPECT_EQ(b->LoadAsset<TextAsset>("Last")->text(), "last");
        auto loaded = AssetBundle::GetAllLoadedAssetBundles();
        EXPECT_NE(std::find(loaded.begin(), loaded.end(), b.get()), loaded.end());
    }
}
