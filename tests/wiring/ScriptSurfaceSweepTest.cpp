// Every member of every class the scripts can reach, called from Lua with no arguments, nil, each
// wrong type, huge and non-finite numbers, objects of other classes and destroyed objects, on awoken,
// not yet awoken and destroyed objects, against the real managers: each call ends in a result or a
// Lua error with a text message, and the process survives. One test per class, so a crash names it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/LoopbackOnly.h"
#include "support/ScriptSurface.h"
#include "support/TempDir.h"

namespace SS = TestSupport::ScriptSurface;

namespace {

// Classes whose instance members have nothing to be called on here, each with the reason. The
// census fails when a class without an instance is not listed, so the list cannot grow unseen.
// Every class has objects now.
const std::map<std::string, std::string>& NoInstanceExpected() {
    static const std::map<std::string, std::string> list = {};
    return list;
}

bool HasInstanceMembers(const Lua::ClassInfo& c) {
    for (auto& m : SS::MembersOf(c))
        if (m.OnInstance()) return true;
    return !SS::InheritedMembersOf(c).empty();
}

struct Tally {
    int members = 0, skipped = 0, calls = 0, ok = 0, errors = 0;
    std::vector<std::string> noTarget;
};

// Sweeps members through a world, building a new world whenever a call ended the script host.
class Sweeper {
public:
    explicit Sweeper(const Lua::ClassInfo& cls) : cls_(cls) { Rebuild(); }

    const Tally& tally() const { return tally_; }

    void SweepMember(const SS::Member& m) {
        ++tally_.members;
        if (SS::IsExcluded(m)) {
            ++tally_.skipped;
            return;
        }
        if (m.OnInstance() && world_->TargetsOf(cls_).empty()) {
            tally_.noTarget.push_back(m.name);
            return;
        }
        const size_t targets = m.OnInstance() ? world_->TargetsOf(cls_).size() : 1;
        std::vector<int> accepted;
        for (size_t t = 0; t < targets; ++t) {
            const bool dead = m.OnInstance() && world_->Entry(Target(m, t)).dead;
            Run(m, t, {});
            if (m.maxArgs == 0) continue;
            if (t == 0) accepted = Probe(m);
            Run(m, t, accepted);
            if (dead) continue;
            // Each hostile value at each position, after values that position's predecessors take.
            if (t > 0)
                for (int p = 0; p < m.maxArgs; ++p)
                    for (int v = SS::Nil; v <= SS::kValueCount; ++v) {
                        std::vector<int> args(accepted.begin(), accepted.begin() + p);
                        args.push_back(v);
                        Run(m, t, args);
                    }
            // The same value everywhere: members that check only their first argument.
            for (int v = SS::Nil; v <= SS::kValueCount; ++v) Run(m, t, std::vector<int>(size_t(m.maxArgs), v));
        }
        world_->Pump(2);
    }

private:
    int Target(const SS::Member& m, size_t t) {
        if (!m.OnInstance()) return 0;
        auto list = world_->TargetsOf(cls_);
        return t < list.size() ? list[t] : 0;
    }

    static bool Refused(const SS::Outcome& o, int position) {
        if (o.ok) return false;
        return o.message.find("bad argument #" + std::to_string(position) + " ") != std::string::npos ||
               o.message.find("no overload of") != std::string::npos;
    }

    // For each position, a value the member takes there (so the later positions are reached): the
    // first hostile value it does not refuse; where only values that read as nothing pass (nil, a
    // destroyed or foreign object), an object of the pool it takes, so the member gets past its
    // own null checks.
    std::vector<int> Probe(const SS::Member& m) {
        std::vector<int> accepted;
        for (int p = 1; p <= m.maxArgs; ++p) {
            int chosen = 0;
            for (int v = SS::Nil; v <= SS::kValueCount; ++v) {
                std::vector<int> args = accepted;
                args.push_back(v);
                const bool nothing = v == SS::Nil || v == SS::Foreign || v == SS::Destroyed;
                if (!Refused(Run(m, 0, args), p) && !nothing && !chosen) chosen = v;
            }
            if (!chosen) {
                std::vector<const Lua::ClassInfo*> tried;
                for (auto& e : std::vector<SS::Pooled>(world_->Pool())) {
                    if (e.dead || std::find(tried.begin(), tried.end(), e.cls) != tried.end()) continue;
                    tried.push_back(e.cls);
                    std::vector<int> args = accepted;
                    args.push_back(e.slot);
                    if (!Refused(Run(m, 0, args), p)) {
                        chosen = e.slot;
                        break;
                    }
                }
            }
            accepted.push_back(chosen ? chosen : SS::Nil);
        }
        return accepted;
    }

    SS::Outcome Run(const SS::Member& m, size_t t, const std::vector<int>& args) {
        const int target = Target(m, t);
        SS::Outcome o;
        if (m.OnInstance() && !target) return o;  // the rebuilt world has fewer objects
        o = world_->Call(m, target, args);
        ++tally_.calls;
        ++(o.ok ? tally_.ok : tally_.errors);
        if (!o.ok && !o.textError) {
            std::string what = m.Qualified() + " (" + SS::KindName(m.kind) + ")";
            for (int a : args) what += std::string(" ") + SS::ValueName(a);
            ADD_FAILURE() << what << ": the error value is not a message";
        }
        if (world_->Intact()) world_->Pump(1);
        if (!world_->Intact()) Rebuild();
        return o;
    }

    void Rebuild() {
        world_.reset();
        world_ = std::make_unique<SS::World>(dir_.path() / "world");
        if (HasInstanceMembers(cls_) && world_->TargetsOf(cls_).empty())
            world_->Harvest({Lua::AllClasses().begin(), Lua::AllClasses().end()});
        world_->AimAt(cls_);
    }

    const Lua::ClassInfo& cls_;
    TestSupport::TempDir dir_;
    std::unique_ptr<SS::World> world_;
    Tally tally_;
};

std::string TestName(const ::testing::TestParamInfo<size_t>& info) {
    std::string n = Lua::AllClasses()[info.param]->name;
    for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return n + "_" + std::to_string(info.param);
}

std::vector<size_t> AllClassIndexes() {
    std::vector<size_t> out;
    for (size_t i = 0; i < Lua::AllClasses().size(); ++i) out.push_back(i);
    return out;
}

class RegistrySweep : public ::testing::TestWithParam<size_t> {};

}  // namespace

TEST_P(RegistrySweep, EveryMemberEndsInAResultOrAScriptError) {
    const Lua::ClassInfo& cls = *Lua::AllClasses()[GetParam()];
    Sweeper s(cls);
    for (auto& m : SS::MembersOf(cls)) s.SweepMember(m);
    const int own = s.tally().members;
    for (auto& m : SS::InheritedMembersOf(cls)) s.SweepMember(m);
    const Tally& t = s.tally();
    std::printf("[sweep] %s: %d members and %d inherited (%d left out), %d calls: %d results, %d script errors\n",
                cls.name.c_str(), own, t.members - own, t.skipped, t.calls, t.ok, t.errors);
    if (!t.noTarget.empty()) {
        EXPECT_TRUE(NoInstanceExpected().count(cls.name)) << cls.name << " has no object to call its members on";
    }
}

INSTANTIATE_TEST_SUITE_P(Classes, RegistrySweep, ::testing::ValuesIn(AllClassIndexes()), TestName);

// How much the sweep covers: every class, every member, and which classes have nothing to call
// their instance members on.
TEST(RegistrySweepCensus, EveryClassWithInstanceMembersHasAnObjectOrAListedReason) {
    TestSupport::TempDir dir;
    SS::World world(dir.path() / "world");
    world.Harvest({Lua::AllClasses().begin(), Lua::AllClasses().end()});
    ASSERT_TRUE(world.Intact());
    int members = 0, left = 0, inherited = 0;
    std::vector<std::string> without;
    for (auto* c : Lua::AllClasses()) {
        for (auto& m : SS::MembersOf(*c)) {
            ++members;
            left += SS::IsExcluded(m);
        }
        inherited += int(SS::InheritedMembersOf(*c).size());
        if (HasInstanceMembers(*c) && world.TargetsOf(*c).empty()) without.push_back(c->name);
    }
    std::printf("[sweep] registry: %zu classes, %d members, %d more called as inherited (%d left out: %zu awaiting mends, "
                "%zu ending the process)\n",
                Lua::AllClasses().size(), members, inherited, left, SS::AwaitingMendsOnOtherBranches().size(),
                SS::SkippedBecauseTheyEndTheProcess().size());
    std::printf("[sweep] %zu classes with instance members have no object to call them on\n", without.size());
    for (auto& name : without) {
        auto it = NoInstanceExpected().find(name);
        std::printf("[sweep]   %s: %s\n", name.c_str(), it == NoInstanceExpected().end() ? "(not listed)" : it->second.c_str());
        EXPECT_NE(it, NoInstanceExpected().end()) << name << " has no object to call its members on";
    }
    // The list holds no class that has objects now.
    for (auto& [name, why] : NoInstanceExpected())
        EXPECT_NE(std::find(without.begin(), without.end(), name), without.end()) << name << " has objects now: unlist it";
    EXPECT_GT(members, 0);
}

// The sweep hands texts and numbers to members that take hosts: this process reaches nothing but
// loopback, and resolves no name but "localhost".
TEST(RegistrySweepCensus, NothingLeavesTheMachine) {
    addrinfo* found = nullptr;
    EXPECT_EQ(getaddrinfo("sweep", "80", nullptr, &found), EAI_NONAME);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in far{};
    far.sin_family = AF_INET;
    far.sin_port = htons(80);
    inet_pton(AF_INET, "203.0.113.1", &far.sin_addr);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&far), sizeof far), -1);
    EXPECT_EQ(errno, ENETUNREACH);
    close(fd);
}
