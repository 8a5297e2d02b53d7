#pragma once
// Helpers over an array that may be missing (an empty optional). The operations that change the
// length replace the array in place.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace Framework {

struct ArrayUtil {
    template <class T>
    using Array = std::optional<std::vector<T>>;

    // A missing array becomes a one-element array.
    template <class T>
    static void Add(Array<T>& array, std::type_identity_t<T> item) {
        if (!array) array.emplace();
        array->push_back(std::move(item));
    }

    // Nothing when `items` is missing or empty; a missing array becomes a copy of `items`.
    template <class T>
    static void AddRanage(Array<T>& array, const Array<T>& items) {
        if (!items || items->empty()) return;
        if (!array) array.emplace();
        array->insert(array->end(), items->begin(), items->end());
    }

    // `index` is clamped to 0 ... length; a missing array counts as empty.
    template <class T>
    static void Insert(Array<T>& array, int32_t index, std::type_identity_t<T> item) {
        if (!array) array.emplace();
        const auto at = std::clamp<int64_t>(index, 0, static_cast<int64_t>(array->size()));
        array->insert(array->begin() + at, std::move(item));
    }

    template <class T>
    static bool RemoveAt(Array<T>& array, int32_t index) {
        if (!array || index < 0 || static_cast<size_t>(index) >= array->size()) return false;
        array->erase(array->begin() + index);
        return true;
    }

    template <class T>
    static bool Remove(Array<T>& array, const std::type_identity_t<T>& item) {
        return RemoveAt(array, IndexOf(array, item));
    }

    // A present array is emptied; a missing one stays missing.
    template <class T>
    static void Clear(Array<T>& array) {
        if (array) array->clear();
    }

    template <class T>
    static int32_t IndexOf(const Array<T>& array, const std::type_identity_t<T>& item) {
        return FindIndex(array, [&](const T& v) { return v == item; });
    }

    template <class T>
    static int32_t LastIndexOf(const Array<T>& array, const std::type_identity_t<T>& item) {
        if (!array) return -1;
        for (size_t i = array->size(); i-- > 0;)
            if ((*array)[i] == item) return static_cast<int32_t>(i);
        return -1;
    }

    template <class T>
    static bool Contains(const Array<T>& array, const std::type_identity_t<T>& item) {
        return IndexOf(array, item) != -1;
    }

    // The first match, else T's default value.
    template <class T, class Match>
    static T Find(const Array<T>& array, const Match& match) {
        const int32_t i = FindIndex(array, match);
        return i < 0 ? T() : (*array)[static_cast<size_t>(i)];
    }

    template <class T, class Match>
    static std::vector<T> FindAll(const Array<T>& array, const Match& match) {
        std::vector<T> found;
        if (array) std::copy_if(array->begin(), array->end(), std::back_inserter(found), match);
        return found;
    }

    template <class T, class Match>
    static int32_t FindIndex(const Array<T>& array, const Match& match) {
        if (!array) return -1;
        auto it = std::find_if(array->begin(), array->end(), match);
        return it == array->end() ? -1 : static_cast<int32_t>(it - array->begin());
    }

    // Two missing arrays are equal; a missing and a present one are not.
    template <class T>
    static bool ArrayEquals(const Array<T>& lhs, const Array<T>& rhs) {
        return lhs == rhs;
    }
};

}  // namespace Framework
