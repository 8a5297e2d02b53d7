#pragma once
// Unpacks a ZIP archive file into a folder on the calling thread, through the one archive extractor
// (the whole archive judged before the first write); the progress (once per entry) and the result go
// to the main thread. Blocks: run it on a worker.
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

#include "network/AbstractThreadEvent.h"

namespace HostFramework {

class ExtraZipThreadEvent : public AbstractThreadEvent {
public:
    using OnComplete = std::function<void(int32_t code, const std::string& message)>;
    using OnProgress = std::function<void(float fraction)>;

    ExtraZipThreadEvent(std::string zipFile, std::string path, OnComplete onComplete, OnProgress onProgress);

    // Stopping the token ends the extraction between blocks as a failure; what was installed stays.
    void OnExtraZip(std::stop_token stop = {});

    int32_t progress = 0;

private:
    // Writes the entries; errors throw.
    void Extract(const std::stop_token& stop);
    void Deliver(int32_t code, const std::string& message) const;

    std::string _zipFile;
    std::string _path;
    std::string _tmpPath;
    OnComplete _onComplete;
    OnProgress _onProgress;
};

}  // namespace HostFramework
