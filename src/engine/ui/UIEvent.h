#pragma once
// A list of listeners that a widget invokes (button clicks, slider changes).
#include <functional>
#include <utility>
#include <vector>

namespace Engine::UI {

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;
    int AddListener(Listener l) {
        listeners_.emplace_back(next_, std::move(l));
        return next_++;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t ListenerCount() const { return listeners_.size(); }
    // Listeners may change the list while it runs; the ones present at the call run.
    void Invoke(Args... args) {
        auto snapshot = listeners_;
        for (auto& [id, l] : snapshot)
            if (l) l(args...);
    }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int next_ = 1;
};

}  // namespace Engine::UI
