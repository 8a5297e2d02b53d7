#pragma once
// A call from this folder into a subsystem above it. The shell's wiring (src/wiring), the one place
// that knows every subsystem, installs each before the first frame; app itself includes only the
// layers below it. A plain function pointer, so the hook is set before any static constructor runs.
#include <stdexcept>
#include <string>
#include <utility>

namespace HostFramework {

template <class Signature>
class Wired;

template <class R, class... Args>
class Wired<R(Args...)> {
public:
    constexpr explicit Wired(const char* what) : what_(what) {}

    void Install(R (*fn)(Args...)) { fn_ = fn; }

    R operator()(Args... args) const {
        if (!fn_) throw std::logic_error(std::string(what_) + " is not wired");
        return fn_(std::forward<Args>(args)...);
    }

private:
    const char* what_;
    R (*fn_)(Args...) = nullptr;
};

}  // namespace HostFramework
