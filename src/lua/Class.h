#pragma once
// Class registration: one block per class at the end of the class's own .cpp, e.g.
//   static Lua::Registration reg([] {
//       Lua::Class<GameManager>("HostFramework.GameManager").Base<Manager>().Method("ChangeState", &GameManager::ChangeState);
//   });
// Scripts reach the class at the global path of its full name. Several blocks may add members to
// the same class; overloads of one name resolve by argument count, then by the Lua types.
//
// Every argument is converted and checked before the member runs; a mismatch is a script error
// "bad argument #N to 'Class.Member' (expected, got ...)", N counted without the object itself.
// The parameter's C++ type says whether a script may leave it out or pass nil:
//   required   a registered class by reference or value (T&, const T&, T): nil or a destroyed
//              object is refused; numbers (integers also refused outside their type's range, NaN
//              included), std::string, std::string_view, Bytes, vectors, colours, lists and maps
//   optional   T* and Engine::Ref<T> of a registered class, std::shared_ptr<T>: nil or a destroyed
//              object arrives as null, and the member must check it; std::optional<V> (nil is
//              nullopt); Lua::Function and Lua::Table (nil is an unset reference, whose calls
//              raise); const char* (nil is nullptr); bool (nil reads false, as in Lua)
//   anything   Lua::Value, Lua::Ref, Lua::HostObject, Lua::Values (the rest)
// So an object a member cannot do without is taken by reference.
//
// A type is a value when its conversion (Stack<T>) is in sight, and a host object when it is a host
// class (lua/HostClass.h: engine objects, waitable handles, classes declared with LUA_HOST_CLASS).
// A type with neither, or with both, does not compile, so no two files can treat it differently.
#include <array>
#include <functional>
#include <utility>

#include "lua/Call.h"
// Every registration sees the value types' conversions and the engine's host classes that cannot
// declare themselves (a type with neither in sight does not compile, see lua/HostClass.h).
#include "lua/EngineClasses.h"
#include "lua/ValueTypes.h"

namespace Lua {

// Runs a registration function during static initialisation.
struct Registration {
    explicit Registration(const std::function<void()>& f) { f(); }
};

// A constructor result: the scripts own the new object.
template <class T>
struct Owned {
    std::shared_ptr<T> p;
};

// Has only Push, so Owned works as a result and not as a parameter. A null pointer arrives in the
// script as nil.
template <class T>
struct Stack<Owned<T>> {
    static constexpr bool supported = true;
    static int Push(lua_State* L, const Owned<T>& o) {
        Engine::Object* obj = nullptr;
        if constexpr (std::is_base_of_v<Engine::Object, T>) obj = o.p.get();
        // The cast to shared_ptr<void> shares the original control block, so the object is still
        // destroyed as the type it was created with.
        detail::PushHost(L, o.p.get(), ClassOf<T>(), obj, std::static_pointer_cast<void>(o.p));
        return 1;
    }
};

namespace detail {

// Carries a parameter pack as one type, so that it can be passed on and taken apart by
// specialisation.
template <class... T>
struct TypeList {};

template <class T>
struct IsOut : std::false_type {};
template <class T>
struct IsOut<Out<T>> : std::true_type {};

template <class P>
struct Arg {
    using D = std::remove_cvref_t<P>;
    static constexpr bool isState = std::is_same_v<D, lua_State*>;
    static constexpr bool isOut = IsOut<D>::value;
    static constexpr bool isRest = std::is_same_v<D, Values>;
    static constexpr bool isValue = !isState && !isOut && !isRest && Stack<D>::supported;
    static constexpr bool isObject = !isState && !isOut && !isRest && !isValue && IsHostClass<D>;
    static_assert(!(Stack<D>::supported && IsHostClass<D>), "a parameter type is either a value or a host class, not both");
    static_assert(isState || isOut || isRest || isValue || isObject,
                  "parameter type cannot come from a script: neither its conversion (Stack<T>) nor LUA_HOST_CLASS "
                  "is in sight; include the header that declares the one it has");
    static_assert(!isOut || (std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>),
                  "an out-parameter is taken as Lua::Out<T>&");
    using Holder = std::conditional_t<isObject, D*, D>;
    static constexpr int consumes = (isState || isOut || isRest) ? 0 : 1;

    static Holder Get(lua_State* L, int i) {
        if constexpr (isState) {
            return L;
        } else if constexpr (isOut) {
            return Holder{};
        } else if constexpr (isRest) {
            Values v;
            const int top = lua_gettop(L);
            for (int k = i; k <= top; ++k) v.push_back(Value::FromStack(L, k));
            return v;
        } else if constexpr (isValue) {
            return Stack<D>::Get(L, i);
        } else {
            return static_cast<D*>(RequireClassPtr(L, i, ClassOf<std::remove_const_t<D>>()));
        }
    }
    static bool Is(lua_State* L, int i) {
        if constexpr (isValue)
            return Stack<D>::Is(L, i);
        else if constexpr (isObject)
            return IsClass(L, i, ClassOf<std::remove_const_t<D>>()) && !lua_isnoneornil(L, i);
        else
            return true;
    }
    static decltype(auto) Pass(Holder& h) {
        if constexpr (isObject) {
            if constexpr (std::is_reference_v<P>)
                return static_cast<P>(*h);
            else
                return D(*h);
        } else if constexpr (std::is_lvalue_reference_v<P>) {
            return static_cast<Holder&>(h);
        } else {
            return static_cast<Holder&&>(h);
        }
    }
    static int PushOut(lua_State* L, Holder& h) {
        if constexpr (isOut)
            return Stack<std::remove_cvref_t<decltype(h.value)>>::Push(L, h.value);
        else
            return 0;
    }
};

// Gives each parameter its distance from the first script argument. For (lua_State*, int,
// Out<int>&, int) the result is 0, 0, 1, 1: the state and the out-parameter get a position but do
// not advance it.
template <class... A>
constexpr std::array<int, sizeof...(A)> Offsets() {
    std::array<int, sizeof...(A)> a{};
    int pos = 0;
    size_t k = 0;
    ((a[k++] = pos, pos += Arg<A>::consumes), ...);
    (void)pos;
    (void)k;
    return a;
}

template <class R>
int PushResult(lua_State* L, R&& r) {
    using D = std::remove_cvref_t<R>;
    static_assert(!(Stack<D>::supported && IsHostClass<D>), "a result type is either a value or a host class, not both");
    if constexpr (!Stack<D>::supported && std::is_class_v<D>) {
        static_assert(IsHostClass<D>,
                      "result type cannot go to a script: neither its conversion (Stack<T>) nor LUA_HOST_CLASS is in "
                      "sight; include the header that declares the one it has");
        static_assert(std::is_lvalue_reference_v<R>, "a host object is returned by pointer, reference or shared_ptr");
        return Stack<D*>::Push(L, &r);
    } else {
        return Stack<D>::Push(L, r);
    }
}

// Call styles: 0 plain callable, 1 member function pointer, 2 callable taking self first.
template <class T, int Style, class F, class R, class SP, class... A>
struct Binder {
    static constexpr int selfCount = Style == 0 ? 0 : 1;
    static constexpr auto offs = Offsets<A...>();
    // Counts self as well: a member function with two int parameters has arity 3.
    static constexpr int arity = selfCount + (0 + ... + Arg<A>::consumes);
    static constexpr bool variadic = (false || ... || Arg<A>::isRest);

    static bool Matches(lua_State* L, int first) { return MatchAll(L, first, std::index_sequence_for<A...>{}); }
    template <size_t... I>
    static bool MatchAll(lua_State* L, int first, std::index_sequence<I...>) {
        // Here self only has to be some box. Its class is left to CheckSelf in Run, which reports
        // a wrong class or a destroyed object by name.
        if constexpr (selfCount == 1)
            if (!ToBox(L, first)) return false;
        return (true && ... && Arg<A>::Is(L, first + selfCount + offs[I]));
    }

    // fp must point to the very F this Binder was made for; Make sets invoke and fn together. The
    // callable is used as const, so a mutable lambda does not compile.
    static int Invoke(lua_State* L, const void* fp) {
        return Run(L, *static_cast<const F*>(fp), std::index_sequence_for<A...>{});
    }

    template <size_t... I>
    static int Run(lua_State* L, const F& f, std::index_sequence<I...>) {
        T* self = nullptr;
        if constexpr (selfCount == 1) self = static_cast<T*>(CheckSelf(L, 1, ClassOf<T>()));
        (void)self;
        // Braces make the conversions run left to right, so the first bad argument is the one
        // reported. The tuple keeps the holders alive until the out-parameters are pushed.
        std::tuple<typename Arg<A>::Holder...> h{Arg<A>::Get(L, 1 + selfCount + offs[I])...};
        int n = 0;
        if constexpr (std::is_void_v<R>) {
            Do(self, f, std::get<I>(h)...);
        } else {
            n = PushResult<R>(L, Do(self, f, std::get<I>(h)...));
        }
        // Lua takes this as the number of results: one pushed return value and one pushed Out give
        // 2.
        return n + (0 + ... + Arg<A>::PushOut(L, std::get<I>(h)));
    }

    // Holders come in by reference so that writes land in Run's tuple. Dereferencing self is valid
    // in styles 1 and 2 because CheckSelf throws instead of returning null.
    template <class... H>
    static R Do([[maybe_unused]] T* self, const F& f, H&... h) {
        if constexpr (Style == 0)
            return f(Arg<A>::Pass(h)...);
        else if constexpr (Style == 1)
            return (self->*f)(Arg<A>::Pass(h)...);
        else if constexpr (std::is_pointer_v<SP>)
            return f(self, Arg<A>::Pass(h)...);
        else
            return f(*self, Arg<A>::Pass(h)...);
    }
};

// For lambdas and other function objects: return type and parameters come from operator(), but
// isMember is reset because the object is called directly. A generic lambda or an overloaded
// operator() has no single address and does not compile.
template <class F>
struct Sig : Sig<decltype(&F::operator())> {
    static constexpr bool isMember = false;
};
// noexcept is part of the function type, so a noexcept function needs its own specialisation; the
// member macro below does the same for const.
#define LUA_SIG_FREE(NOEXCEPT)                                 \
    template <class R, class... A>                             \
    struct Sig<R (*)(A...) NOEXCEPT> {                         \
        using Ret = R;                                         \
        using Params = TypeList<A...>;                         \
        static constexpr bool isMember = false;                \
    };
LUA_SIG_FREE()
LUA_SIG_FREE(noexcept)
#undef LUA_SIG_FREE
#define LUA_SIG_MEMBER(QUAL)                                   \
    template <class C, class R, class... A>                    \
    struct Sig<R (C::*)(A...) QUAL> {                          \
        using Ret = R;                                         \
        using Params = TypeList<A...>;                         \
        static constexpr bool isMember = true;                 \
    };
LUA_SIG_MEMBER()
LUA_SIG_MEMBER(const)
LUA_SIG_MEMBER(noexcept)
LUA_SIG_MEMBER(const noexcept)
#undef LUA_SIG_MEMBER

template <class T, int Style, class F, class R, class SP, class List>
struct BinderFor;
template <class T, int Style, class F, class R, class SP, class... A>
struct BinderFor<T, Style, F, R, SP, TypeList<A...>> {
    using type = Binder<T, Style, F, R, SP, A...>;
};

// Left undefined for an empty list, so an instance member callable without an object parameter
// fails to compile.
template <class List>
struct SplitFirst;
template <class First, class... Rest>
struct SplitFirst<TypeList<First, Rest...>> {
    using first = First;
    using rest = TypeList<Rest...>;
};

template <class B, class F>
Overload Make(F f) {
    Overload o;
    o.arity = B::arity;
    o.self = B::selfCount == 1;
    o.variadic = B::variadic;
    o.matches = &B::Matches;
    o.invoke = &B::Invoke;
    o.fn = std::make_shared<F>(std::move(f));
    return o;
}

// An instance member: a member function pointer, or a callable whose first parameter is the object.
template <class T, class F>
Overload MakeMethod(F f) {
    using S = Sig<F>;
    if constexpr (S::isMember) {
        // The pointer's class may be a base of T: self is a T*, and ->* converts it, so inherited
        // methods can be registered on T.
        return Make<typename BinderFor<T, 1, F, typename S::Ret, void, typename S::Params>::type>(std::move(f));
    } else {
        using SP = typename SplitFirst<typename S::Params>::first;
        static_assert(std::is_same_v<std::remove_cvref_t<std::remove_pointer_t<SP>>, T>,
                      "the first parameter of an instance member callable is the object (T&, const T& or T*)");
        return Make<typename BinderFor<T, 2, F, typename S::Ret, SP, typename SplitFirst<typename S::Params>::rest>::type>(
            std::move(f));
    }
}

template <class F>
Overload MakeStatic(F f) {
    using S = Sig<F>;
    // T can be void because style 0 has no self and never asks for ClassOf<T>.
    return Make<typename BinderFor<void, 0, F, typename S::Ret, void, typename S::Params>::type>(std::move(f));
}

void AddOverload(std::map<std::string, std::shared_ptr<OverloadSet>, std::less<>>& map, const std::string& cls,
                 std::string_view name, Overload o);
std::shared_ptr<OverloadSet> SingleSet(const std::string& cls, std::string_view name, Overload o);

template <class T>
void* Upcast(void* p) {
    return p;
}
}  // namespace detail

// Members shared by typed and static-only registration.
template <class Self>
class ClassBuilder {
public:
    template <class F>
    Self& Static(std::string_view name, F f) {
        detail::AddOverload(info_->statics, info_->name, name, detail::MakeStatic(std::move(f)));
        return self();
    }
    template <class G>
    Self& StaticProperty(std::string_view name, G get) {
        // Assigns rather than adds: registering the name again replaces the getter, whereas Static
        // collects overloads. The setter is left as it was.
        info_->staticProperties[std::string(name)].get = detail::SingleSet(info_->name, name, detail::MakeStatic(std::move(get)));
        return self();
    }
    template <class G, class S>
    Self& StaticProperty(std::string_view name, G get, S set) {
        StaticProperty(name, std::move(get));
        info_->staticProperties[std::string(name)].set = detail::SingleSet(info_->name, name, detail::MakeStatic(std::move(set)));
        return self();
    }
    // A read-only value fixed at registration.
    template <class V>
    Self& Constant(std::string_view name, V value) {
        // The value is copied into the getter and returned by value, so V must be a type that
        // Stack can push.
        return StaticProperty(name, [value]() { return value; });
    }

protected:
    // Not owned. The derived constructor sets it before a member can be added.
    ClassInfo* info_ = nullptr;
    // Returns the derived builder, so that Method or Base can still follow Static in a chain.
    Self& self() { return static_cast<Self&>(*this); }
};

template <class T>
class Class : public ClassBuilder<Class<T>> {
    using ClassBuilder<Class<T>>::info_;

public:
    explicit Class(std::string_view fullName) {
        info_ = &ClassOf<T>();
        // Once the class is registered, later blocks skip this and their fullName is ignored; the
        // first name stays.
        if (!info_->registered) {
            info_->name = std::string(fullName);
            info_->identity = &detail::IdentityOf<T>;
            info_->type = &typeid(T);
            // Set only for polymorphic types, since typeid would otherwise just repeat the static
            // type. PushHost tests it for null and then keeps the declared class.
            if constexpr (std::is_polymorphic_v<T>)
                info_->dynamicType = [](void* p) -> const std::type_info& { return typeid(*static_cast<T*>(p)); };
            if constexpr (std::is_base_of_v<Engine::Object, T>) {
                // Yields null when the object is not a T, which PushHost takes as a sign to keep
                // the declared class.
                info_->fromObject = [](Engine::Object* o) -> void* { return dynamic_cast<T*>(o); };
                info_->toObject = [](void* p) -> Engine::Object* { return static_cast<T*>(p); };
            }
            if constexpr (std::is_base_of_v<Engine::Waitable, T>)
                info_->toWaitable = [](void* p) -> Engine::Waitable* { return static_cast<T*>(p); };
            // Comes after the name and the hooks, so the record is complete when it is registered.
            RegisterClassInfo(info_);
        }
    }

    template <class B>
    Class& Base() {
        static_assert(std::is_base_of_v<B, T>);
        ClassInfo* b = &ClassOf<B>();
        // Several blocks may name the same base; it is entered once.
        for (auto& e : info_->bases)
            if (e.first == b) return *this;
        // The step through T* applies the base's offset. With T deriving from A and then B, and B
        // at offset 8, a T at address 100 gives 108; a direct cast from void* to B* would keep
        // 100.
        info_->bases.emplace_back(b, [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); });
        return *this;
    }

    template <class F>
    Class& Method(std::string_view name, F f) {
        detail::AddOverload(info_->methods, info_->name, name, detail::MakeMethod<T>(std::move(f)));
        return *this;
    }

    // A data member (read and write), or a getter with an optional setter.
    template <class M, class C>
    Class& Property(std::string_view name, M C::*member) requires(!std::is_function_v<M>) {
        // The getter returns a reference because PushResult refuses a class without Stack support
        // by value. The setter takes its own copy and moves it into the member.
        return Property(
            name, [member](T& t) -> const M& { return t.*member; }, [member](T& t, M v) { t.*member = std::move(v); });
    }
    // Data member pointers are excluded because Sig has no form for them; they go to the overload
    // above.
    template <class G>
    Class& Property(std::string_view name, G get) requires(!std::is_member_object_pointer_v<G>) {
        info_->properties[std::string(name)].get = detail::SingleSet(info_->name, name, detail::MakeMethod<T>(std::move(get)));
        return *this;
    }
    template <class G, class S>
    Class& Property(std::string_view name, G get, S set) {
        Property(name, std::move(get));
        info_->properties[std::string(name)].set = detail::SingleSet(info_->name, name, detail::MakeMethod<T>(std::move(set)));
        return *this;
    }
    template <class M, class C>
    Class& ReadOnly(std::string_view name, M C::*member) {
        return Property(name, [member](T& t) -> const M& { return t.*member; });
    }

    // Scripts construct through Full.Name(...) or Full.Name.New(...); they own the object.
    template <class... A>
    Class& Constructor() {
        // The lambda spells out the parameter types, which is how Sig learns them:
        // Constructor<int, int>() becomes a factory of arity 2. Owned passes the shared pointer on
        // to the box.
        return Factory([](A... a) { return Owned<T>{std::make_shared<T>(std::forward<A>(a)...)}; });
    }
    template <class F>
    Class& Factory(F f) {
        // The first factory creates the set and its name for messages; later ones are appended, so
        // their order is that of registration.
        if (!info_->constructors) {
            info_->constructors = std::make_shared<OverloadSet>();
            info_->constructors->qualified = info_->name + ".New";
        }
        info_->constructors->list.push_back(detail::MakeStatic(std::move(f)));
        return *this;
    }
};

// Static members only, keyed by name: a block that adds to a class registered elsewhere.
class StaticClass : public ClassBuilder<StaticClass> {
public:
    // Needs no C++ type, so just the shared builder members are available: statics, static
    // properties and constants.
    explicit StaticClass(std::string_view fullName) { info_ = &StaticClassInfo(fullName); }
};

}  // namespace Lua
