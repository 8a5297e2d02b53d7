#pragma once
// The graphics device: runs command buffers at once, and counts what it was given so tests and the
// debug output can see it.
#include <cstdint>

namespace Engine {

class CommandBuffer;

class Graphics {
public:
    enum class Event { Upload, Execute, Draw, Copy };
    struct Counters {
        uint64_t uploads = 0, uploadedBytes = 0, executions = 0, draws = 0, copies = 0;
    };

    static void ExecuteCommandBuffer(const CommandBuffer& buffer);

    static void Record(Event e, int bytes = 0);
    static const Counters& counters();
    static void ResetCounters();
};

}  // namespace Engine
