#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/util/ArrayUtil.h"

using Framework::ArrayUtil;
using Ints = ArrayUtil::Array<int>;

namespace {

TEST(ArrayUtilTest, MissingArrays) {
    Ints missing;
    EXPECT_FALSE(ArrayUtil::RemoveAt(missing, 0));
    EXPECT_FALSE(ArrayUtil::Remove(missing, 1));
    ArrayUtil::Clear(missing);
    EXPECT_FALSE(missing.has_value());
    EXPECT_EQ(ArrayUtil::IndexOf(missing, 1), -1);
    EXPECT_EQ(ArrayUtil::LastIndexOf(missing, 1), -1);
    EXPECT_FALSE(ArrayUtil::Contains(missing, 1));
    // No match gives the element type's default, 0 for int.
    EXPECT_EQ(ArrayUtil::Find(missing, [](int) { return true; }), 0);
    EXPECT_TRUE(ArrayUtil::FindAll(missing, [](int) { return true; }).empty());
    EXPECT_EQ(ArrayUtil::FindIndex(missing, [](int) { return true; }), -1);
    // Adding a missing range to a missing array must not create an empty one.
    ArrayUtil::AddRanage(missing, Ints{});
    EXPECT_FALSE(missing.has_value());

    ArrayUtil::Add(missing, 4);
    EXPECT_EQ(missing, (Ints{{4}}));

    Ints inserted;
    // Index 3 is past the end of an array that doesn't exist yet, so the value lands at 0.
    ArrayUtil::Insert(inserted, 3, 8);
    EXPECT_EQ(inserted, (Ints{{8}}));

    Ints present{{1}};
    ArrayUtil::Clear(present);
    // Clearing empties the array but keeps it present.
    EXPECT_EQ(present, Ints{std::vector<int>{}});
}

// Below 0 means the front and above the size means the end: with three elements, -5 acts as 0 and
// 99 as 3.
TEST(ArrayUtilTest, InsertClampsTheIndex) {
    const struct {
        int index;
        std::vector<int> expected;
    } cases[] = {{-5, {9, 1, 2, 3}}, {0, {9, 1, 2, 3}}, {2, {1, 2, 9, 3}}, {3, {1, 2, 3, 9}}, {99, {1, 2, 3, 9}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Ints array{{1, 2, 3}};
        ArrayUtil::Insert(array, c.index, 9);
        EXPECT_EQ(array, Ints{c.expected});
    }
}

TEST(ArrayUtilTest, AddAndRemove) {
    Ints array{{1, 2, 3, 2}};
    ArrayUtil::AddRanage(array, Ints{});
    ArrayUtil::AddRanage(array, Ints{});
    ArrayUtil::AddRanage(array, Ints{{7, 8}});
    // The outer parentheses keep the macro from splitting its arguments at the commas.
    EXPECT_EQ(array, (Ints{{1, 2, 3, 2, 7, 8}}));

    EXPECT_FALSE(ArrayUtil::RemoveAt(array, -1));
    // Six elements, so 5 is the last valid index. Unlike Insert, RemoveAt refuses a bad index
    // instead of clamping it.
    EXPECT_FALSE(ArrayUtil::RemoveAt(array, 6));
    EXPECT_TRUE(ArrayUtil::RemoveAt(array, 5));
    EXPECT_TRUE(ArrayUtil::Remove(array, 2));  // the first of the two
    EXPECT_FALSE(ArrayUtil::Remove(array, 42));
    EXPECT_EQ(array, (Ints{{1, 3, 2, 7}}));
}

TEST(ArrayUtilTest, SearchesByValue) {
    ArrayUtil::Array<std::optional<std::string>> names{{"a", std::nullopt, "b", "a", std::nullopt}};
    EXPECT_EQ(ArrayUtil::IndexOf(names, "a"), 0);
    EXPECT_EQ(ArrayUtil::LastIndexOf(names, "a"), 3);
    EXPECT_EQ(ArrayUtil::IndexOf(names, std::nullopt), 1);  // two missing values are equal
    EXPECT_EQ(ArrayUtil::LastIndexOf(names, std::nullopt), 4);
    EXPECT_FALSE(ArrayUtil::Contains(names, "c"));

    Ints numbers{{5, 12, 7, 14}};
    auto even = [](int v) { return v % 2 == 0; };
    EXPECT_EQ(ArrayUtil::Find(numbers, even), 12);
    EXPECT_EQ(ArrayUtil::FindIndex(numbers, even), 1);
    EXPECT_EQ(ArrayUtil::FindAll(numbers, even), (std::vector<int>{12, 14}));
    // This 0 looks the same as a found 0; FindIndex can tell them apart with -1.
    EXPECT_EQ(ArrayUtil::Find(numbers, [](int v) { return v > 100; }), 0);
}

TEST(ArrayUtilTest, ArrayEquals) {
    const struct {
        Ints lhs, rhs;
        bool equal;
    } cases[] = {
        {Ints{}, Ints{}, true},
        {Ints{}, Ints{std::vector<int>{}}, false},
        {Ints{{1}}, Ints{}, false},
        {Ints{{1, 2}}, Ints{{1, 2, 3}}, false},
        {Ints{{1, 2}}, Ints{{1, 3}}, false},
        {Ints{{1, 2}}, Ints{{1, 2}}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ArrayUtil::ArrayEquals(c.lhs, c.rhs), c.equal);
        // Swapped operands must give the same answer, also when just one side is missing.
        EXPECT_EQ(ArrayUtil::ArrayEquals(c.rhs, c.lhs), c.equal);
    }
}

}  // namespace
