// Render textures written as PNG files: 8-bit RGBA, the top row being texture coordinate v = 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/render/RenderTexture.h"
#include "support/Png.h"
#include "support/TempDir.h"

namespace {

TEST(RenderTextureTest, WritesItsTexelsAsAPngSeenFromTheFront) {
    TestSupport::TempDir dir;
    Engine::RenderTexture t(3, 2);
    t.SetPixel(0, 0, {1, 0, 0, 1});      // v = 0: the bottom row
    t.SetPixel(2, 1, {0, 1, 0, 0.5f});   // v = 1: the top row
    t.SetPixel(1, 0, {2, -1, 0.5f, 1});  // out of range: clamped
    const auto file = dir / "mask.png";
    t.WritePng(file);

    const auto png = TestSupport::ReadPng(file);
    ASSERT_EQ(png.width, 3u);
    ASSERT_EQ(png.height, 2u);
    const auto& px = png.texels;
    auto at = [&](int x, int row) { return std::vector<int>(px.begin() + (row * 3 + x) * 4, px.begin() + (row * 3 + x) * 4 + 4); };
    EXPECT_EQ(at(2, 0), (std::vector<int>{0, 255, 0, 128}));
    EXPECT_EQ(at(0, 1), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(at(1, 1), (std::vector<int>{255, 0, 128, 255}));
    EXPECT_EQ(at(0, 0), (std::vector<int>{0, 0, 0, 0}));
}

TEST(RenderTextureTest, AFailedWriteThrowsAndLeavesNoFileBehind) {
    TestSupport::TempDir dir;
    Engine::RenderTexture t(4, 4);
    EXPECT_THROW(t.WritePng(dir / "missing/mask.png"), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_THROW(Engine::RenderTexture(0, 4), Engine::ArgumentError);
}

}  // namespace
