#pragma once
// The manager registered as "TCP": keeps the game-server channels by tag, ticks them every frame
// and closes them all when the boot flow restarts.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Base.h"

namespace Network {
class TcpChannel;
}

namespace HostFramework {

class TcpManager : public Manager {
    ENGINE_TYPE_NAME("HostFramework.TcpManager")
public:
    ~TcpManager() override;

    void Start() override {}
    void Update() override;
    void OnDestroy() override;

    // Ticks every channel in creation order; a channel closed or removed by a callback meanwhile is
    // kept alive until its own tick has returned.
    void Tick(float deltaTime);
    // The first channel with this tag, unchanged; else a new STOPPED channel. Never connects.
    std::shared_ptr<Network::TcpChannel> CreateChannel(const std::string& host, int32_t port, const std::string& tag);
    void Connect(const std::string& host, int32_t port, const std::string& tag);
    void Close(const std::string& tag);
    void CloseAll();

    const std::vector<std::shared_ptr<Network::TcpChannel>>& channels() const { return tcpChannels; }

private:
    std::vector<std::shared_ptr<Network::TcpChannel>> tcpChannels;
};

}  // namespace HostFramework
