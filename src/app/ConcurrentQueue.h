#pragma once
// The framework's name for the engine's thread-safe FIFO.
#include "engine/util/ConcurrentQueue.h"

namespace Framework {

template <class T>
using ConcurrentQueue = Engine::ConcurrentQueue<T>;

}  // namespace Framework
