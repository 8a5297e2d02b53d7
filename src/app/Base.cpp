/*
 * Ties components to the process-wide facade and Controller: managers are looked up by name
 * through the facade, while message subscriptions, and their removal when a view is destroyed, go
 * to the Controller.
 */
#include "app/Base.h"

#include "app/AppFacade.h"
#include "app/Controller.h"

namespace HostFramework {

AppFacade& Base::facade() {
    if (!m_Facade) m_Facade = &AppFacade::Instance();
    return *m_Facade;
}

Engine::Object* Base::LookupManager(const char* name) { return AppFacade::Instance().GetManagerObject(name); }

void Base::RegisterMessage(IView* view, const std::vector<std::string>& messages) {
    // Without this return the Controller would store an entry with no names for a new view.
    if (messages.empty()) return;
    Controller::Instance().RegisterViewCommand(view, messages);
}

void Base::RemoveMessage(IView* view, const std::vector<std::string>& messages) {
    if (messages.empty()) return;
    Controller::Instance().RemoveViewCommand(view, messages);
}

View::~View() { Controller::Instance().ForgetView(this); }

}  // namespace HostFramework
