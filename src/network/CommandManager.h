#pragma once
// Sends POST commands one at a time: a first-in first-out queue, at most one command in flight, at
// most one queued command started per frame, immediate retries, and the switch of an endpoint to its
// IP address after a failed name resolution. Downloads of the second road go out at once.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/Base.h"
#include "network/Command.h"
#include "network/DownloadCommand.h"

namespace HostFramework {

class CommandManager : public Manager {
    ENGINE_TYPE_NAME("HostFramework.CommandManager")
public:
    static constexpr int32_t CURL_ERROR_UNRESOLVED_HOST = 6;

    void send(const std::shared_ptr<Command>& command);
    void download(const std::shared_ptr<DownloadCommand>& command);
    void InvalidateAddCommands();
    void invalidateCommandBySender(const void* sender);
    static bool isUnresolvedHostError(int32_t code) { return code == CURL_ERROR_UNRESOLVED_HOST; }

    bool isSending() const { return _isSending; }
    size_t queued() const { return _commandsToSend.size(); }

    void Start() override { _inited = true; }
    void Update() override;
    void OnDestroy() override { InvalidateAddCommands(); }

private:
    void doSend(const std::shared_ptr<Command>& command);
    void onResult(const std::shared_ptr<Command>& command, int32_t code, const std::string& response,
                  const std::string& errorMessage);
    void onDownloadResult(const std::shared_ptr<DownloadCommand>& command, int32_t code, const std::string& message);
    void checkUnresolvedHostError(int32_t code, AbstractCommand& command);
    template <class C>
    static void Remove(std::vector<std::shared_ptr<C>>& list, const std::shared_ptr<C>& c);

    std::vector<std::shared_ptr<Command>> _commands;
    std::vector<std::shared_ptr<DownloadCommand>> _downloadCommands;
    std::deque<std::shared_ptr<Command>> _commandsToSend;
    bool _isSending = false;
    bool _inited = false;
};

}  // namespace HostFramework
