#pragma once
// A host handle that something (a routine, a script coroutine) can wait on: a background job, a
// load, a web request. Polled on the main thread once a frame; never pushed.
namespace Engine {

class Waitable {
public:
    virtual ~Waitable() = default;
    virtual bool IsDone() const = 0;
};

}  // namespace Engine
