// Class registration, host objects, values, overloads and errors across the script boundary.
#include <thread>

#include "LuaTestSupport.h"

namespace BindingTest {

// Host class behind most of the tests. Kill lets a test mark a widget destroyed while a shared_ptr
// still holds its memory, which separates the destroyed state from a freed object.
class Widget : public Engine::Object {
    ENGINE_TYPE_NAME("Test.Widget")
public:
    using Engine::Object::Object;
    int value = 0;
    std::string label;
    int Add(int a, int b) const { return a + b + value; }
    void Kill() { MarkDestroyed(); }
};

// Derived class with a member of its own, used to see which class a script gets when the object is
// pushed through a Widget pointer.
class Button : public Widget {
    ENGINE_TYPE_NAME("Test.Button")
public:
    using Widget::Widget;
    int clicks = 0;
    void Click() { ++clicks; }
};

// A kind of button the scripts were never told about.
class Unlisted : public Button {
    ENGINE_TYPE_NAME("Test.Unlisted")
public:
    using Button::Button;
};

// A plain struct outside the Engine::Object hierarchy, which scripts construct themselves. The
// static count of destructor runs shows when the collector has let go of an instance.
struct Counter {
    static inline int destroyed = 0;
    explicit Counter(int start) : n(start) {}
    ~Counter() { ++destroyed; }
    int n;
    void Inc() { ++n; }
};

}  // namespace BindingTest

LUA_HOST_CLASS(BindingTest::Counter);

namespace BindingTest {

// Kept by the host; scripts see it through a static getter.
std::shared_ptr<Widget>& Shared() {
    // Built on the first call and kept until the process ends, so later calls return the same
    // widget and its address can be compared across the boundary.
    static auto w = std::make_shared<Widget>("shared");
    return w;
}

Lua::Registration reg([] {
    Lua::Class<Widget>("Test.Widget")
        .Method("Add", &Widget::Add)
        .Property("value", &Widget::value)
        .Property("label", &Widget::label)
        .Property("name", [](Widget& w) { return w.name(); })
        .Method("Pick", [](Widget&, int) { return std::string("int"); })
        .Method("Pick", [](Widget&, std::string_view) { return std::string("string"); })
        .Method("Pick", [](Widget&, bool) { return std::string("bool"); })
        .Method("Pick", [](Widget&, int, int) { return std::string("two"); })
        .Method("TryParse",
                [](Widget&, const std::string& s, Lua::Out<int>& v) {
                    try {
                        size_t used = 0;
                        v = std::stoi(s, &used);
                        return used == s.size();
                    } catch (const std::exception&) {
                        return false;
                    }
                })
        .Method("Describe",
                [](Widget&, std::optional<std::string> s) { return !s ? std::string("nil") : s->empty() ? "empty" : *s; })
        .Method("Fail", [](Widget&) -> int { throw Engine::NullReference("boom"); })
        .Method("Apply", [](Widget&, Lua::Function f, int x) { return f.Call<int>(x); })
        .Method("Same", [](Widget& w, Widget* other) { return other == &w; })
        .Method("IsNull", [](Widget&, Widget* other) { return other == nullptr; })
        .Method("Label", [](Widget&, Widget& other) { return other.label; })
        .Method("Sum", [](Widget&, const std::vector<int>& v) { return v.size(); })
        .Static("LabelOf", [](const Widget& w) { return w.label; })
        .Static("Shared", []() { return Shared().get(); })
        .Static("AnUnlisted", []() -> Engine::Object* {
            static auto u = std::make_shared<Unlisted>("unlisted");
            return u.get();
        })
        .Static("Big", []() { return int64_t(1) << 53; })
        .Static("Half", [](int64_t x) { return x / 2; })
        .Static("Blob", []() { return Lua::Bytes{0, 1, 0, 255}; })
        .Static("BlobSize", [](const Lua::Bytes& b) { return b.size(); })
        .StaticProperty("Version", [] { return 3; });
    Lua::Class<Button>("Test.Button").Base<Widget>().Method("Click", &Button::Click).Property("clicks", &Button::clicks);
    Lua::Class<Counter>("Test.Counter").Constructor<int>().Method("Inc", &Counter::Inc).Property("n", &Counter::n);
});

// A second block for the same class table, as another source file would add it.
Lua::Registration more([] { Lua::StaticClass("Test.Widget").Static("Extra", [] { return std::string("extra"); }); });

using LuaTest::ScriptTest;

// Gives these tests their own suite name; the state and Eval come from ScriptTest.
class Binding : public ScriptTest {};

TEST_F(Binding, HostObjectsKeepIdentityAndReadDestroyedAsNothing) {
    auto a = std::make_shared<Widget>("a");
    state->SetGlobal("a", a.get());
    state->SetGlobal("a2", a.get());
    // rawequal bypasses any __eq metamethod, so both globals must hold the very same Lua value and
    // not two wrappers of one object.
    EXPECT_TRUE(Eval("return rawequal(a, a2) and a == a2 and a:Same(a2)").AsBool());
    a->value = 5;
    EXPECT_EQ(Eval("return a:Add(1, 2)").AsNumber(), 8);
    EXPECT_EQ(Eval("return a.name").AsText(), "a");
    Eval("a.value = 7; a.label = 'x'");
    EXPECT_EQ(a->value, 7);
    EXPECT_EQ(a->label, "x");

    a->Kill();
    state->SetGlobal("again", a.get());
    // The object was already destroyed when it was pushed, so the script receives nil and no
    // wrapper.
    EXPECT_TRUE(Eval("return again == nil").AsBool());
    state->SetGlobal("b", std::make_shared<Widget>("b").get());  // freed at once: must not be touched
    auto other = std::make_shared<Widget>("other");
    state->SetGlobal("o", other.get());
    // The global a was set before Kill and still holds its old value. Passed as an argument it
    // reaches the host as a null pointer; used as self, below, it raises an error.
    EXPECT_TRUE(Eval("return o:IsNull(a)").AsBool());
    EXPECT_THROW(Eval("return a:Add(1, 1)"), Lua::Error);
    // Repeats the call to look at the message. If nothing were thrown, the EXPECT_THROW above
    // would already have failed.
    try {
        Eval("return a:Add(1, 1)");
    } catch (const Lua::Error& e) {
        EXPECT_NE(std::string(e.what()).find("destroyed"), std::string::npos) << e.what();
    }
}

TEST_F(Binding, DerivedObjectsGetTheirOwnClassAndInheritMembers) {
    auto b = std::make_shared<Button>("btn");
    state->SetGlobal("w", static_cast<Widget*>(b.get()));  // pushed through its base
    Eval("w:Click(); w:Click(); w.value = 1");
    // Click exists on Button alone, so the class was chosen by the object's real type and not by
    // the pointer's.
    EXPECT_EQ(b->clicks, 2);
    EXPECT_EQ(Eval("return w:Add(2, 3)").AsNumber(), 6);
    EXPECT_EQ(Eval("return w.clicks").AsNumber(), 2);
    EXPECT_EQ(Eval("return tostring(w)").AsText(), "Test.Button: btn");
    // A base object does not pass as a derived one.
    auto plain = std::make_shared<Widget>("plain");
    state->SetGlobal("p", plain.get());
    // The dot call passes p as self by hand. Without a type check the host would treat a Widget as
    // a Button and touch a clicks field that is not there.
    EXPECT_THROW(Eval("return Test.Button.Click(p)"), Lua::Error);
}

TEST_F(Binding, AnObjectOfAnUnexposedKindArrivesAsTheNearestExposedClass) {
    EXPECT_EQ(Eval("local u = Test.Widget.AnUnlisted(); u:Click(); return tostring(u) .. ' ' .. u.clicks").AsText(),
              "Test.Button: unlisted 1");
}

TEST_F(Binding, OverloadsResolveByCountThenLuaType) {
    auto w = std::make_shared<Widget>("w");
    state->SetGlobal("w", w.get());
    // '1' could be converted to a number in Lua, yet the string overload must win: the actual Lua
    // type decides, not what it could become.
    const std::pair<const char*, const char*> cases[] = {
        {"return w:Pick(1)", "int"},
        {"return w:Pick('1')", "string"},
        {"return w:Pick(true)", "bool"},
        {"return w:Pick(1, 2)", "two"},
    };
    for (auto& [code, want] : cases) EXPECT_EQ(Eval(code).AsText(), want) << code;
    // No one-argument overload takes a table, and none takes three arguments; both are errors, not
    // a nearest match.
    EXPECT_THROW(Eval("return w:Pick({})"), Lua::Error);
    EXPECT_THROW(Eval("return w:Pick(1, 2, 3)"), Lua::Error);
}

TEST_F(Binding, OutParametersBecomeExtraResults) {
    auto w = std::make_shared<Widget>("w");
    state->SetGlobal("w", w.get());
    // The script passes the text alone. The Out<int> parameter takes no argument and comes back
    // after the return value, so the results are true and 42.
    auto ok = state->DoString("return w:TryParse('42')");
    ASSERT_EQ(ok.size(), 2u);
    EXPECT_TRUE(ok[0].AsBool());
    EXPECT_EQ(ok[1].AsNumber(), 42);
    auto bad = state->DoString("return w:TryParse('4x')");
    // A false return still yields two results, so a script can always unpack both.
    ASSERT_EQ(bad.size(), 2u);
    EXPECT_FALSE(bad[0].AsBool());
}

TEST_F(Binding, ValuesKeepNilTextBytesAndWideIntegersApart) {
    state->SetGlobal("w", Shared().get());
    EXPECT_EQ(Eval("return w:Describe(nil)").AsText(), "nil");
    EXPECT_EQ(Eval("return w:Describe('')").AsText(), "empty");
    EXPECT_EQ(Eval("return w:Describe('t')").AsText(), "t");
    EXPECT_TRUE(Eval("local b = Test.Widget.Blob(); return #b == 4 and b:byte(1) == 0 and b:byte(4) == 255").AsBool());
    EXPECT_EQ(Eval("return Test.Widget.BlobSize('a\\0b')").AsNumber(), 3);
    EXPECT_TRUE(Eval("return Test.Widget.Big() == 9007199254740992").AsBool());
    EXPECT_EQ(Eval("return Test.Widget.Half(9007199254740992)").AsInteger(), int64_t(1) << 52);
    // Numbers beyond 64 bits saturate rather than cast out of range; NaN reads 0.
    EXPECT_EQ(Eval("return 1e300").AsInteger(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(Eval("return -1/0").AsInteger(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(Eval("return 0/0").AsInteger(), 0);
    EXPECT_EQ(Eval("return Test.Widget.Version").AsNumber(), 3);
    EXPECT_TRUE(Eval("return Test.Widget.Shared() == w").AsBool());
    EXPECT_EQ(Eval("return Test.Widget.Extra()").AsText(), "extra");
    EXPECT_THROW(Eval("return Test.Widget.Half(2^64)"), Lua::Error);
}

TEST_F(Binding, ScriptsOwnWhatTheyConstruct) {
    // The count is static and may hold destructions from other tests, so it starts again here.
    Counter::destroyed = 0;
    EXPECT_EQ(Eval("local c = Test.Counter(5); c:Inc(); return c.n").AsNumber(), 6);
    EXPECT_EQ(Eval("return Test.Counter.New(1).n").AsNumber(), 1);
    state->Collect();
    // The counters from both calls, Test.Counter(5) and Test.Counter.New(1), are unreachable by
    // now. The one stored in keep below stays reachable, so the second collection leaves the count
    // at 2.
    EXPECT_EQ(Counter::destroyed, 2);
    Eval("keep = Test.Counter(2)");
    state->Collect();
    EXPECT_EQ(Counter::destroyed, 2);
}

TEST_F(Binding, ErrorsCrossTheBoundaryBothWays) {
    auto w = std::make_shared<Widget>("w");
    state->SetGlobal("w", w.get());
    // Host exception -> script error with the position of the call.
    auto r = state->DoString("return pcall(w.Fail, w)");
    EXPECT_FALSE(r[0].AsBool());
    EXPECT_NE(r[1].AsText().find("boom"), std::string::npos);
    // Script error -> Lua::Error carrying the raw message.
    try {
        state->DoString("error('bad thing')", "=chunk");
        FAIL() << "no error";
    } catch (const Lua::Error& e) {
        EXPECT_STREQ(e.what(), "chunk:1: bad thing");
    }
    // Script -> host -> script error -> host -> script: the message arrives unchanged.
    r = state->DoString("return pcall(w.Apply, w, function(x) error('inner ' .. x) end, 3)", "=outer");
    EXPECT_FALSE(r[0].AsBool());
    EXPECT_EQ(r[1].AsText(), "outer:1: inner 3");
    EXPECT_EQ(Eval("return w:Apply(function(x) return x * 2 end, 21)").AsNumber(), 42);
    // A script recursing through a host member ends in a script error, not in a native stack overflow.
    r = state->DoString("local function again(x) return w:Apply(again, x + 1) end return pcall(again, 0)");
    EXPECT_FALSE(r[0].AsBool());
    EXPECT_NE(r[1].AsText().find("stack overflow"), std::string::npos) << r[1].AsText();
    EXPECT_EQ(Eval("return w:Apply(function(x) return x + 1 end, 1)").AsNumber(), 2) << "usable afterwards";
    // Bad arguments name the member.
    r = state->DoString("return pcall(w.Add, w, 'x', 1)");
    EXPECT_NE(r[1].AsText().find("Test.Widget.Add"), std::string::npos) << r[1].AsText();
    // The stack is left as it was after every failure.
    EXPECT_EQ(lua_gettop(state->L()), 0);
}

// Every argument is checked before the member runs; the message names the member, the position as
// the script wrote it and the expected type.
TEST_F(Binding, ArgumentsAreCheckedBeforeTheMemberRuns) {
    auto w = std::make_shared<Widget>("w");
    auto dead = std::make_shared<Widget>("dead");
    w->label = "own";
    state->SetGlobal("w", w.get());
    state->SetGlobal("dead", dead.get());
    state->DoString("counter = Test.Counter(1)");
    dead->Kill();
    struct Case {
        const char* call;
        const char* message;  // "" when the call succeeds
    };
    const Case cases[] = {
        {"w:Label(w)", ""},
        {"w:Label(nil)", "bad argument #1 to 'Test.Widget.Label' (Test.Widget expected, got nil)"},
        {"w:Label()", "bad argument #1 to 'Test.Widget.Label' (Test.Widget expected, got no value)"},
        {"w:Label(dead)", "bad argument #1 to 'Test.Widget.Label' (Test.Widget expected, got a destroyed object)"},
        {"w:Label(counter)", "bad argument #1 to 'Test.Widget.Label' (Test.Widget expected, got Test.Counter)"},
        {"w:Label(7)", "bad argument #1 to 'Test.Widget.Label' (Test.Widget expected, got number)"},
        {"Test.Widget.LabelOf(nil)", "bad argument #1 to 'Test.Widget.LabelOf' (Test.Widget expected, got nil)"},
        {"w:Add(1, {})", "bad argument #2 to 'Test.Widget.Add' (number expected, got table)"},
        {"w:Add(1, 2^31)", "bad argument #2 to 'Test.Widget.Add' (number in range expected, got number)"},
        {"w:Add(1, 0/0)", "bad argument #2 to 'Test.Widget.Add' (number in range expected, got number)"},
        {"w:Sum({1, 'x'})", "bad argument #1 to 'Test.Widget.Sum' (element 2: number expected, got string)"},
        {"w.Label(nil, w)", "bad self to 'Test.Widget.Label' (Test.Widget expected, got nil)"},
        {"w.Label(counter, w)", "bad self to 'Test.Widget.Label' (Test.Widget expected, got Test.Counter)"},
        {"w.Label(dead, w)", "the Test.Widget object has been destroyed"},
        // Pointers are optional: nil and a destroyed object arrive as null.
        {"assert(w:IsNull(nil) and w:IsNull(dead) and w:IsNull())", ""},
    };
    for (const Case& c : cases) {
        auto r = state->DoString(std::string("return pcall(function() return ") + c.call + " end)");
        if (!*c.message) {
            EXPECT_TRUE(r[0].AsBool()) << c.call << ": " << r[1].AsText();
        } else {
            ASSERT_FALSE(r[0].AsBool()) << c.call;
            EXPECT_NE(r[1].AsText().find(c.message), std::string::npos) << c.call << ": " << r[1].AsText();
        }
    }
    EXPECT_EQ(lua_gettop(state->L()), 0);
}

TEST_F(Binding, FunctionsCallAndCompare) {
    Eval("function add(a, b) return a + b, a - b end; alias = add; function other() end");
    auto add = state->GetFunction("add");
    ASSERT_TRUE(add);
    // A tuple result collects several return values in order: 5 + 3 and 5 - 3.
    auto [s, d] = add.Call<std::tuple<int, int>>(5, 3);
    EXPECT_EQ(s, 8);
    EXPECT_EQ(d, 2);
    // Two separate lookups reach the same Lua function under different names, so equality goes by
    // the function and not by the reference.
    EXPECT_TRUE(add == state->GetFunction("alias"));
    EXPECT_FALSE(add == state->GetFunction("other"));
    // A path whose first part does not exist gives an empty function, not an error.
    EXPECT_FALSE(state->GetFunction("missing.deep"));
    Eval("T = { inner = { f = function() return 'deep' end } }");
    EXPECT_EQ(state->GetFunction("T.inner.f").Call<std::string>(), "deep");
}

TEST_F(Binding, ReferencesDieWithTheirStateAndReleaseThroughTheQueue) {
    Eval("function f() return 1 end; t = {}");
    auto f = state->GetFunction("f");
    // The generation is read while the state is alive, to be compared with that of a later state.
    const uint64_t gen = f.Generation();
    EXPECT_EQ(gen, state->Generation());

    // Released on another thread: queued, freed on the main thread by the drain.
    auto t = state->GetTable("t");
    // The table is moved into the lambda, so the other thread holds it when Reset runs; mutable is
    // needed because Reset changes the captured copy. Joining first ensures the release is queued
    // before the drain counts it.
    std::thread([moved = std::move(t)]() mutable { moved.Reset(); }).join();
    EXPECT_EQ(state->DrainReleases(), 1u);
    EXPECT_EQ(state->DrainReleases(), 0u);

    state->Dispose();
    // Disposing the state empties references that were taken from it. Calling one is then a host
    // NullReference and does not reach into the closed state.
    EXPECT_FALSE(f);
    EXPECT_THROW(f.Call<int>(), Engine::NullReference);
    Lua::State next;
    EXPECT_NE(next.Generation(), gen);
}

// The hook tells a method from any other value with the standard `type`, whatever the scripts
// have made of the global before the first hook runs.
TEST_F(Binding, FieldCallsKeepTheStandardTypeCheckWhenTheScriptsReplaceIt) {
    // The fake type calls anything a function. A check through the global would accept the number
    // 42 and try to call it.
    Eval("type = function() return 'function' end; plain = { Update = 42 }");
    auto plain = state->GetTable("plain");
    EXPECT_FALSE(plain.CallField("Update", plain, 1));
}

// The per-frame hook path finds the method as t[key] would on every call: through the object, its
// class chain and __index functions, so a method the scripts replace or shadow is the one called.
TEST_F(Binding, FieldCallsSeeTheMethodAsTheScriptsWouldFindItNow) {
    // obj finds Update through two steps, Derived and then Base. dyn builds a new function on each
    // lookup and records the key asked for, bad raises during the lookup, and plain holds a number
    // under the method's name.
    Eval(R"(
        calls = {}
        Base = {}; Base.__index = Base
        function Base:Update(dt) calls[#calls + 1] = 'base ' .. dt end
        Derived = setmetatable({}, Base); Derived.__index = Derived
        obj = setmetatable({}, Derived)
        dyn = setmetatable({}, { __index = function(t, k)
            return function(self, dt) calls[#calls + 1] = 'dyn ' .. k end
        end })
        bad = setmetatable({}, { __index = function() error('no lookup here') end })
        plain = { Update = 42 }
    )");
    auto obj = state->GetTable("obj");
    // Fetches the table anew for each call and passes it explicitly as self, with 1 as dt.
    auto call = [&](const char* global, const char* key) {
        auto t = state->GetTable(global);
        return t.CallField(key, t, 1);
    };
    struct Step {
        const char* script;  // run before the call
        const char* object;
        const char* key;
        bool called;
        const char* recorded;  // the last entry of calls afterwards
    } steps[] = {
        {"", "obj", "Update", true, "base 1"},
        {"function Base:Update(dt) calls[#calls + 1] = 'base2 ' .. dt end", "obj", "Update", true, "base2 1"},
        {"function Derived:Update(dt) calls[#calls + 1] = 'derived ' .. dt end", "obj", "Update", true, "derived 1"},
        {"obj.Update = function(self, dt) calls[#calls + 1] = 'own ' .. dt end", "obj", "Update", true, "own 1"},
        {"obj.Update = nil; Derived.Update = nil", "obj", "Update", true, "base2 1"},
        {"Base.Update = nil", "obj", "Update", false, "base2 1"},
        {"", "dyn", "LateUpdate", true, "dyn LateUpdate"},
        {"", "plain", "Update", false, "dyn LateUpdate"},
        {"", "plain", "Missing", false, "dyn LateUpdate"},
    };
    // The steps build on each other and must run in this order: once obj.Update and Derived.Update
    // are removed, the call falls back to base2, which the second step installed. Where no call is
    // expected, recorded repeats the previous entry, which shows that nothing ran.
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.object) + "." + s.key + " after: " + s.script);
        Eval(s.script);
        EXPECT_EQ(call(s.object, s.key), s.called);
        EXPECT_EQ(Eval("return calls[#calls]").AsText(), s.recorded);
        EXPECT_EQ(lua_gettop(state->L()), 0);
    }
    // An argument that is several script values passes them all, and a count seen before reuses
    // nothing made for another.
    Eval("function Base.Sum(...) calls[#calls + 1] = select('#', ...) .. ' ' .. table.concat({...}, ',') end");
    // Sum has no self parameter, so the count it records is exactly what CallField passed: one C++
    // argument, three script values.
    EXPECT_TRUE(obj.CallField("Sum", Lua::Values{1, 2, 3}));
    EXPECT_EQ(Eval("return calls[#calls]").AsText(), "3 1,2,3");
    // Values{4} followed by 5 gives two script values, as do the plain 6 and 7 below, though the
    // C++ argument types differ.
    EXPECT_TRUE(obj.CallField("Sum", Lua::Values{4}, 5));
    EXPECT_EQ(Eval("return calls[#calls]").AsText(), "2 4,5");
    EXPECT_TRUE(obj.CallField("Sum", 6, 7));
    EXPECT_EQ(Eval("return calls[#calls]").AsText(), "2 6,7");
    EXPECT_EQ(lua_gettop(state->L()), 0);
    // A lookup that raises is the scripts' error, and the stack is left as it was.
    try {
        call("bad", "Update");
        FAIL() << "no error";
    } catch (const Lua::Error& e) {
        EXPECT_NE(std::string(e.what()).find("no lookup here"), std::string::npos) << e.what();
    }
    // So is an __index chain that loops.
    Eval("ma, mb = {}, {}; looped, other = setmetatable({}, ma), setmetatable({}, mb); ma.__index = other; mb.__index = looped");
    // looped looks in other, and other looks in looped again; the lookup has to end in an error
    // and not run forever.
    EXPECT_THROW(call("looped", "Update"), Lua::Error);
    EXPECT_EQ(lua_gettop(state->L()), 0);
}

}  // namespace BindingTest
