#pragma once
// The exception barrier around every hook, routine step and callback: an exception is logged as an
// exception entry (or handed to the caller's handler) and the caller goes on.
#include <exception>
#include <string_view>

#include "engine/core/Log.h"

namespace Engine {

// Runs fn; when it throws, gives the error's text to onError and returns false.
template <class Fn, class OnError>
bool Guard(Fn&& fn, OnError&& onError) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        onError(std::string_view(e.what()));
    } catch (...) {
        onError(std::string_view("unknown exception"));
    }
    return false;
}

template <class Fn>
bool Guard(Fn&& fn) {
    return Guard(std::forward<Fn>(fn), [](std::string_view what) { Log::Exception(what); });
}

// A handler for work whose errors are dropped on purpose.
inline void IgnoreError(std::string_view) {}

}  // namespace Engine
