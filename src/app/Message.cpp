#include "app/Message.h"

#include "engine/util/NumberText.h"

namespace HostFramework {

namespace {
// The body's text as the scripts and logs see it.
std::string BodyText(const std::any& body) {
    if (!body.has_value()) return "null";
    if (auto* s = std::any_cast<std::string>(&body)) return *s;
    // any_cast matches the exact stored type, so a C string and a std::string need separate tests.
    if (auto* c = std::any_cast<const char*>(&body)) return *c ? *c : "null";
    if (auto* i = std::any_cast<int>(&body)) return std::to_string(*i);
    if (auto* l = std::any_cast<long long>(&body)) return std::to_string(*l);
    if (auto* d = std::any_cast<double>(&body)) return Engine::DoubleText(*d);
    if (auto* b = std::any_cast<bool>(&body)) return *b ? "True" : "False";
    // Other types, a float for instance, show their implementation-defined type name instead of a
    // value.
    return body.type().name();
}
}  // namespace

std::string Message::ToString() const {
    return "Notification Name: " + m_name + "\nBody:" + BodyText(m_body) + "\nType:" + (m_type.empty() ? "null" : m_type);
}

}  // namespace HostFramework
