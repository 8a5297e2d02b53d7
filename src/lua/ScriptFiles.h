#pragma once
// Script file lookup: module names -> files through the ordered search patterns ("?" stands for
// the module name). The patterns are process-wide and outlive every state; the file source behind
// the lookup is replaceable (the host reads through its file sources, tests read the disk).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lua {

namespace SearchPaths {
// Appends a pattern unless it is listed already; true when it was added.
bool AddPattern(std::string pattern);
// A folder (relative or absolute) as a pattern: backslashes become slashes, a "/" is appended
// unless the path is empty or ends with one, then "?.lua".
bool AddPath(std::string_view path);
std::string ToPattern(std::string_view path);
const std::vector<std::string>& List();
void Clear();  // back to no patterns (tests)
}  // namespace SearchPaths

class ScriptFiles {
public:
    virtual ~ScriptFiles() = default;

    // The first existing file for a module name; "" for ""; nothing when none exists. An absolute
    // name comes back at once with ".lua" appended when missing.
    std::optional<std::string> FindFile(std::string_view name);
    // The bytes of that file, or nothing.
    std::optional<std::string> ReadFile(std::string_view name);
    // Every candidate the patterns give for a name (for "no file" messages).
    static std::vector<std::string> Candidates(std::string_view name);

protected:
    virtual bool Exists(const std::string& path) = 0;
    virtual std::optional<std::string> Load(const std::string& path) = 0;
};

// Reads candidates straight from the file system (relative paths from the working folder).
class DiskScriptFiles : public ScriptFiles {
protected:
    bool Exists(const std::string& path) override;
    std::optional<std::string> Load(const std::string& path) override;
};

}  // namespace Lua
