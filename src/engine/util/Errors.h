#pragma once
// Errors the engine and the system raise; caught at hook, routine and script boundaries. They sit
// with the utilities so that the lowest code (byte dumps, readers) raises the same errors as the rest.
#include <stdexcept>

namespace Engine {

struct NullReference : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct InvalidCast : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct ArgumentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace Engine
