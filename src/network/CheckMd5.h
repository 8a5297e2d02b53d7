#pragma once
// Checks a file's MD5 over as many frames as it takes: it reads 1 MiB at a time and gives the
// frame up whenever more than 16 ms have passed.
#include <string>

#include "engine/core/Routine.h"

namespace HostFramework {

class CheckMd5 {
public:
    CheckMd5(std::string md5, std::string path) : _md5(std::move(md5)), _path(std::move(path)) {}

    // The routine of the check; the object must outlive it.
    Engine::Routine<> Calc();

    bool isDone = false;
    bool isError = false;  // the file could not be opened or read
    bool isMatch = false;  // equal in either case, or nothing expected

    static constexpr size_t kBlockSize = 1 << 20;
    static constexpr long long kSliceMilliseconds = 16;

private:
    std::string _md5;
    std::string _path;
};

}  // namespace HostFramework
