#include "network/TcpManager.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "lua/Lua.h"
#include "network/TcpChannel.h"

namespace HostFramework {

TcpManager::~TcpManager() = default;

void TcpManager::Update() { Tick(static_cast<float>(Engine::Runtime::Current().clock().unscaledDeltaTime)); }

void TcpManager::OnDestroy() { CloseAll(); }

void TcpManager::Tick(float deltaTime) {
    // By index, reading the length again after each channel: callbacks may add or remove channels.
    for (size_t i = 0; i < tcpChannels.size(); ++i) {
        // A copy, not a reference: a callback that adds a channel can reallocate the vector while
        // this one is still ticking.
        std::shared_ptr<Network::TcpChannel> channel = tcpChannels[i];
        channel->Tick(deltaTime);
    }
}

std::shared_ptr<Network::TcpChannel> TcpManager::CreateChannel(const std::string& host, int32_t port,
                                                               const std::string& tag) {
    for (auto& c : tcpChannels)
        if (c->tag == tag) return c;
    auto channel = std::make_shared<Network::TcpChannel>(host, port, tag);
    tcpChannels.push_back(channel);
    return channel;
}

// An unknown tag is silently ignored; what the channel's Connect throws passes through to the
// caller.
void TcpManager::Connect(const std::string& host, int32_t port, const std::string& tag) {
    for (auto& c : tcpChannels)
        if (c->tag == tag) return c->Connect(host, port);
}

void TcpManager::Close(const std::string& tag) {
    auto it = std::find_if(tcpChannels.begin(), tcpChannels.end(), [&](const auto& c) { return c->tag == tag; });
    if (it == tcpChannels.end()) return;
    std::shared_ptr<Network::TcpChannel> channel = *it;
    tcpChannels.erase(it);
    channel->Close();
}

void TcpManager::CloseAll() {
    std::vector<std::shared_ptr<Network::TcpChannel>> closing;
    // The loop walks a local list, so a change to tcpChannels during a Close cannot invalidate its
    // iterators.
    closing.swap(tcpChannels);
    for (auto& c : closing) c->Close();
}

static Lua::Registration reg([] {
    Lua::Class<TcpManager>("HostFramework.TcpManager")
        .Base<Manager>()
        .Method("Tick", &TcpManager::Tick)
        .Method("CreateChannel", &TcpManager::CreateChannel)
        .Method("Connect", &TcpManager::Connect)
        .Method("Close", &TcpManager::Close)
        .Method("CloseAll", &TcpManager::CloseAll);
});

}  // namespace HostFramework
