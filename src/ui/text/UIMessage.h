#pragma once
// A title and a content for the message popup.
#include <string>
#include <utility>

namespace HostFramework {

class UIMessage {
public:
    UIMessage(std::string title, std::string content) : title(std::move(title)), content(std::move(content)) {}
    std::string title;
    std::string content;
};

}  // namespace HostFramework
