/*
 * Defines the messages of the facade and the contracts for handling them. A message carries a
 * name, a body of arbitrary type and a type text. A controller ties message names to command
 * factories or to views, and gets a message through ExecuteCommand. Handlers take the message by
 * non-const reference, so they can replace its body or type for whoever reads it next.
 */
#pragma once
// Facade messages and the interfaces of the message controller.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace HostFramework {

class IMessage {
public:
    virtual ~IMessage() = default;
    virtual const std::string& Name() const = 0;
    // A reader has to cast to the exact type that was stored: a body set from an int does not come
    // out as a long long.
    virtual const std::any& Body() const = 0;
    virtual void SetBody(std::any body) = 0;
    virtual const std::string& Type() const = 0;
    virtual void SetType(std::string type) = 0;
    virtual std::string ToString() const = 0;
};

class Message : public IMessage {
public:
    explicit Message(std::string name, std::any body = {}, std::string type = {})
        : m_name(std::move(name)), m_type(std::move(type)), m_body(std::move(body)) {}
    const std::string& Name() const override { return m_name; }
    // The reference points into the message, so a later SetBody changes what it shows.
    const std::any& Body() const override { return m_body; }
    void SetBody(std::any body) override { m_body = std::move(body); }
    const std::string& Type() const override { return m_type; }
    void SetType(std::string type) override { m_type = std::move(type); }
    std::string ToString() const override;

private:
    std::string m_name;
    std::string m_type;
    std::any m_body;
};

class IView {
public:
    virtual ~IView() = default;
    virtual void OnMessage(IMessage& message) = 0;
};

class ICommand {
public:
    virtual ~ICommand() = default;
    virtual void Execute(IMessage& message) = 0;
};

// A command that does nothing until a subclass overrides Execute.
class ControllerCommand : public ICommand {
public:
    void Execute(IMessage&) override {}
};

// A command type: makes a new object through its parameterless constructor. A type that is not a
// command makes an object that is not an ICommand (nullptr here), which the controller drops.
using CommandType = std::function<std::unique_ptr<ICommand>()>;

template <class T>
CommandType CommandTypeOf() {
    // The new object converts to an ICommand pointer here, so a T that does not derive publicly
    // from ICommand fails to compile.
    return [] { return std::unique_ptr<ICommand>(new T()); };
}

class IController {
public:
    virtual ~IController() = default;
    virtual void RegisterCommand(const std::string& messageName, CommandType commandType) = 0;
    // The view is a plain pointer, so the call itself transfers no ownership.
    virtual void RegisterViewCommand(IView* view, const std::vector<std::string>& commandNames) = 0;
    virtual void ExecuteCommand(IMessage& message) = 0;
    virtual void RemoveCommand(const std::string& messageName) = 0;
    virtual void RemoveViewCommand(IView* view, const std::vector<std::string>& commandNames) = 0;
    virtual bool HasCommand(const std::string& messageName) = 0;
};

}  // namespace HostFramework
