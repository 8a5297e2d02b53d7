#include "engine/core/Object.h"

#include <atomic>

namespace Engine {

namespace {
std::atomic<uint64_t> g_nextId{1};
}

Object::Object() : id_(g_nextId.fetch_add(1, std::memory_order_relaxed)), alive_(std::make_shared<Liveness>()) {}

Object::Object(std::string name) : Object() { name_ = std::move(name); }

Object::~Object() { alive_->alive = false; }

}  // namespace Engine
