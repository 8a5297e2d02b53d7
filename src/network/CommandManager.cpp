#include "app/ManagerName.h"
#include "network/CommandManager.h"

#include <algorithm>

#include "app/AppFacade.h"
#include "engine/core/Log.h"
#include "network/NetworkManager.h"

namespace HostFramework {

using Engine::Log;

// Does nothing when c is not in the list, so it may follow a handler that has cleared the lists. c
// must not refer to an element of the list itself, because std::remove moves elements while it
// still compares with c.
template <class C>
void CommandManager::Remove(std::vector<std::shared_ptr<C>>& list, const std::shared_ptr<C>& c) {
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
}

// A command goes out directly only when nothing is in flight or queued and Start has run;
// otherwise it joins the queue, so it cannot overtake earlier ones.
void CommandManager::send(const std::shared_ptr<Command>& command) {
    if (!command) return;
    if (!_isSending && _commandsToSend.empty() && _inited) doSend(command);
    else _commandsToSend.push_back(command);
}

void CommandManager::Update() {
    if (_isSending || _commandsToSend.empty()) return;
    auto next = std::move(_commandsToSend.front());
    _commandsToSend.pop_front();
    doSend(next);
}

void CommandManager::doSend(const std::shared_ptr<Command>& command) {
    // A retry comes through here again and must not be listed twice.
    if (std::find(_commands.begin(), _commands.end(), command) == _commands.end()) _commands.push_back(command);
    _isSending = true;
    // Asked anew for each attempt, so a retry after a failed name resolution gets the IP address.
    const std::string url = command->_url ? command->_url->getUrlString() : std::string();
    std::string body = command->getPostString();
    const std::string contentType = command->_contentType;  // after the body: a form body changes it
    if (command->_needPrintLog) {
        Log::Warning("http post url:" + url);
        Log::Warning("http post body:" + std::to_string(body.size()) + " bytes");
    }
    auto* network = AppFacade::Instance().GetManager<HostFramework::NetworkManager>(ManagerName::Network);
    if (!network) {
        // Like a POST that never reports back: the command stays in flight and the queue waits.
        Log::Error("CommandManager: no network manager to send " + url);
        return;
    }
    // The result may come after this manager is gone; then it is dropped.
    Engine::Ref<CommandManager> self(this);
    network->StartRoutine(network->PostWebRequest(
        url, std::move(body), contentType,
        [self, command](int32_t code, const std::string& response, const std::string& errorMessage) {
            if (self) self->onResult(command, code, response, errorMessage);
        },
        command->_headers, 0));
}

void CommandManager::onResult(const std::shared_ptr<Command>& command, int32_t code, const std::string& response,
                              const std::string& errorMessage) {
    // Cleared before the handlers run: a handler that calls send can then start the next command
    // at once if the queue is empty.
    _isSending = false;
    if (!command->_valid) {
        Remove(_commands, command);
        return;
    }
    if (command->_needPrintLog) {
        Log::Warning("errorCode, " + std::to_string(code));
        Log::Warning("response, " + std::to_string(response.size()) + " bytes");
        Log::Warning("errorMessage, " + errorMessage);
    }
    if (code == 0) {
        command->onSucceed(response);
        Remove(_commands, command);
        return;
    }
    // onNormalCommandFailed
    if (command->_valid && command->_retryCount >= 1) {
        checkUnresolvedHostError(code, *command);
        // The retry sets _isSending again before Update can look at the queue, so it goes ahead of
        // the waiting commands.
        doSend(command);
        return;
    }
    command->onFailed(code, errorMessage);
    Remove(_commands, command);
}

// Prepares a retry. The first unresolved host of an endpoint with both addresses switches it to
// the IP and costs no retry; any other failure uses one up. With a retry count of 1, a name
// failure leads to a try by IP, then to one last try, and then to onFailed.
void CommandManager::checkUnresolvedHostError(int32_t code, AbstractCommand& command) {
    auto* url = command.Url().get();
    if (code == CURL_ERROR_UNRESOLVED_HOST && url && !url->hasUnresolvedHostNameError() && url->hasDomainUrl() &&
        url->hasIpUrl()) {
        Log::Info("unresolved host error:" + url->DomainUrl());
        url->setUnresolvedHostNameError();
        return;
    }
    command.minusRetryCount();
}

void CommandManager::download(const std::shared_ptr<DownloadCommand>& command) {
    if (!command) return;
    if (std::find(_downloadCommands.begin(), _downloadCommands.end(), command) == _downloadCommands.end())
        _downloadCommands.push_back(command);
    Log::Warning(command->Url() ? command->Url()->getUrlString() : std::string());
    Log::Warning(command->Path());
    Log::Warning(command->Md5());
    auto* network = AppFacade::Instance().GetManager<HostFramework::NetworkManager>(ManagerName::Network);
    if (!network) {
        Log::Error("CommandManager: no network manager to download " + command->Path());
        return;
    }
    Engine::Ref<CommandManager> self(this);
    network->AddDownloadEvent(command, [self, command](int32_t code, const std::string& message) {
        if (self) self->onDownloadResult(command, code, message);
    });
}

void CommandManager::onDownloadResult(const std::shared_ptr<DownloadCommand>& command, int32_t code,
                                      const std::string& message) {
    Log::Info("download handler end " + std::to_string(code) + " " + message);
    if (!command->Valid()) {
        Remove(_downloadCommands, command);
        return;
    }
    if (code == 0) {
        command->onSucceed();
        Remove(_downloadCommands, command);
        return;
    }
    Log::Warning("onDownloadCommandFailed RetryCount:" + std::to_string(command->RetryCount()));
    if (command->Valid() && command->RetryCount() >= 1) {
        checkUnresolvedHostError(code, *command);
        download(command);
        return;
    }
    command->onFailed(code, message);
    Remove(_downloadCommands, command);
}

void CommandManager::InvalidateAddCommands() {
    // The pending callbacks still hold their commands after the lists are cleared, so the commands
    // are marked first; the result methods check that mark.
    for (auto& c : _commands) c->invalidate();
    for (auto& c : _commandsToSend) c->invalidate();
    for (auto& c : _downloadCommands) c->invalidate();
    _commands.clear();
    _commandsToSend.clear();
    _downloadCommands.clear();
    _isSending = false;
}

// Only marks the commands and leaves the lists alone. A null sender matches the commands that were
// initialised with null.
void CommandManager::invalidateCommandBySender(const void* sender) {
    for (auto& c : _commands)
        if (c->Sender() == sender) c->invalidate();
    for (auto& c : _commandsToSend)
        if (c->Sender() == sender) c->invalidate();
    for (auto& c : _downloadCommands)
        if (c->Sender() == sender) c->invalidate();
}

}  // namespace HostFramework
