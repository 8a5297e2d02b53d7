#pragma once
// The exception barrier around every hook and routine step: an exception is logged as an exception
// entry and the frame goes on.
#include <exception>

#include "engine/Log.h"

namespace Engine {

template <class Fn>
void Guard(Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Exception(e.what());
    } catch (...) {
        Log::Exception("unknown exception");
    }
}

}  // namespace Engine
