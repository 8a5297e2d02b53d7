#pragma once
// Messages to named objects: how SDK and Java answers arrive. Any thread may send; delivery is on the
// main thread in the runtime's next frame step, to ReceiveMessage of every component of the first
// loaded object with that name.
#include <string>
#include <string_view>

namespace Engine {
class SceneObject;

void SendMessage(const std::string& objectName, const std::string& method, const std::string& text);
// Delivers a message now to ReceiveMessage of every component of `target`; whether one of them has a
// method of that name (a missing receiver is no error here).
bool SendMessageNow(SceneObject* target, std::string_view method, const std::string& text);
// Runtime internal: delivers everything queued so far.
void DeliverMessages();
void ClearMessages();
}  // namespace Engine
