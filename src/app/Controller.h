#pragma once
// Routes facade messages either to a registered command type or to the views subscribed to the name.
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/Message.h"

namespace HostFramework {

class Controller : public IController {
public:
    static Controller& Instance();

    virtual void InitializeController();
    void ExecuteCommand(IMessage& message) override;
    void RegisterCommand(const std::string& messageName, CommandType commandType) override;
    void RegisterViewCommand(IView* view, const std::vector<std::string>& commandNames) override;
    bool HasCommand(const std::string& messageName) override;
    void RemoveCommand(const std::string& messageName) override;
    void RemoveViewCommand(IView* view, const std::vector<std::string>& commandNames) override;

    // A view that goes away takes its entry with it (its object no longer exists to be called).
    void ForgetView(IView* view);

protected:
    Controller();

private:
    std::unordered_map<std::string, CommandType> m_commandMap;
    std::vector<std::pair<IView*, std::vector<std::string>>> m_viewCmdMap;  // subscription order
    std::mutex m_syncRoot;
    static std::mutex m_staticSyncRoot;
};

}  // namespace HostFramework
