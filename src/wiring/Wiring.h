#pragma once
// What the wiring offers beyond installing itself: the managers in their start-up order, for the
// boot and for whoever must stand up the shell the way the boot does.
namespace HostFramework {

class AppFacade;

// Adds every manager to the "GameManager" object and registers it under its name, in start-up order.
void AddManagers(AppFacade& facade);

}  // namespace HostFramework
