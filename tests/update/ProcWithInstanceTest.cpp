#include <gtest/gtest.h>

#include <memory>

#include "update/ProcWithInstance.h"

using HostFramework::ProcWithInstance;

namespace {

struct Probe : ProcWithInstance<Probe> {
    std::optional<std::string> type() const override { return std::string("Probe"); }
};

}  // namespace

// Instance follows the current state only: an earlier state's end or destruction leaves a later one.
TEST(ProcWithInstance, InstanceIsTheCurrentStateFromItsBeginToItsEndOrDestruction) {
    auto first = std::make_unique<Probe>();
    EXPECT_EQ(Probe::Instance, nullptr);  // made, not begun
    first->onBegin();
    EXPECT_EQ(Probe::Instance, first.get());

    auto second = std::make_unique<Probe>();
    second->onBegin();
    first->onEnd();
    first.reset();
    EXPECT_EQ(Probe::Instance, second.get());

    second->onEnd();
    EXPECT_EQ(Probe::Instance, nullptr);
    second->onBegin();
    second.reset();  // destroyed while current, as at shutdown
    EXPECT_EQ(Probe::Instance, nullptr);
}
