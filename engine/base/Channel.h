#pragma once
// Event channels: static multicast callbacks owned by the class that raises them.
//
//   class StageManager { public: static inline core::Channel<int> OnLevelGenerated{"StageManager.OnLevelGenerated"}; };
//   StageManager::OnLevelGenerated.Join<&UIManager::OnLevelGenerated>(this);   // in creation
//   StageManager::OnLevelGenerated.Leave<&UIManager::OnLevelGenerated>(this);  // in destruction
//   StageManager::OnLevelGenerated.Raise(5);
//
// Contract (main thread only, no locking):
// - Join appends a callback; Leave removes the LAST callback with the same listener and member
//   function (lambdas: the same owner and tag); leaving one that is not there changes nothing.
// - Raise reads the list once when it begins and calls that snapshot in order, synchronously.
//   Joins and leaves made while it runs take effect with the next raise. Nested raises run
//   depth-first. Raising an empty channel does nothing (apart from the trace hook, if set).
// - Copying a channel captures the callbacks present at that moment; raising the copy later calls
//   exactly those. A capture holds plain listener pointers: it is only as safe as the rule that
//   listeners leave in destruction and that nobody raises a stale capture after a scene is gone.
// - A channel constructed with a name registers itself in ChannelRegistry (copies do not) so the
//   headless driver can trace, count, clear and raise channels by name.
// - The trace hook, off by default, sees every raise before its listeners, with the arguments as a
//   JSON array. Off costs one relaxed atomic load per raise and no formatting.
//
// Argument types must have a ToTraceValue overload (below, or found by argument-dependent lookup
// next to the type). Raising from a script needs a FromTraceValue overload as well; types without
// one (content assets, records) refuse script raises with an error text instead of failing to build.
#include <array>
#include <cmath>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace core {

// ---- Trace values: how channel arguments appear in traces and how scripts give them. ----

template <class T>
  requires std::is_arithmetic_v<T>
nlohmann::json ToTraceValue(T value) {
  return value;
}
inline nlohmann::json ToTraceValue(const std::string& value) { return value; }
inline nlohmann::json ToTraceValue(const char* value) { return value ? nlohmann::json(value) : nlohmann::json(); }

template <class T>
nlohmann::json ToTraceValue(const std::vector<T>& values);

template <class T>
concept TraceValue = requires(const T& value) {
  { ToTraceValue(value) } -> std::convertible_to<nlohmann::json>;
};

template <class T>
nlohmann::json ToTraceValue(const std::vector<T>& values) {
  static_assert(TraceValue<T>, "channel argument element type needs a ToTraceValue overload");
  nlohmann::json array = nlohmann::json::array();
  for (const T& value : values) array.push_back(ToTraceValue(value));
  return array;
}

// Script values: true only when the JSON value has the right kind and fits the type; the target
// is left alone otherwise. Integers refuse fractions and values outside the type's range.
inline bool FromTraceValue(const nlohmann::json& json, bool& value) {
  if (!json.is_boolean()) return false;
  value = json.get<bool>();
  return true;
}

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
bool FromTraceValue(const nlohmann::json& json, T& value) {
  using Limits = std::numeric_limits<T>;
  if (json.is_number_unsigned()) {
    const auto raw = json.get<std::uint64_t>();
    if (raw > static_cast<std::uint64_t>(Limits::max())) return false;
    value = static_cast<T>(raw);
    return true;
  }
  if (!json.is_number_integer()) return false;  // fractions and non-numbers
  const auto raw = json.get<std::int64_t>();
  if constexpr (std::is_signed_v<T>) {
    if (raw < static_cast<std::int64_t>(Limits::min()) || raw > static_cast<std::int64_t>(Limits::max())) return false;
  } else {
    if (raw < 0 || static_cast<std::uint64_t>(raw) > static_cast<std::uint64_t>(Limits::max())) return false;
  }
  value = static_cast<T>(raw);
  return true;
}

template <class T>
  requires std::is_floating_point_v<T>
bool FromTraceValue(const nlohmann::json& json, T& value) {
  if (!json.is_number()) return false;
  double raw = json.get<double>();
  if (std::isfinite(raw) && std::fabs(raw) > static_cast<double>(std::numeric_limits<T>::max())) return false;  // does not fit
  value = static_cast<T>(raw);
  return true;
}

inline bool FromTraceValue(const nlohmann::json& json, std::string& value) {
  if (!json.is_string()) return false;
  value = json.get<std::string>();
  return true;
}

template <class T>
concept ScriptValue = std::default_initializable<T> && requires(const nlohmann::json& json, T& value) {
  { FromTraceValue(json, value) } -> std::same_as<bool>;
};

// The kind of an argument as the driver's channel catalogue names it: "bool", "int", "number",
// "text", "list of <kind>", or the name a TraceKind(std::type_identity<T>) overload next to the
// type gives (found by argument-dependent lookup), else "value".
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
std::string TraceKindName() {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, bool>) {
    return "bool";
  } else if constexpr (std::is_integral_v<U>) {
    return "int";
  } else if constexpr (std::is_floating_point_v<U>) {
    return "number";
  } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, const char*>) {
    return "text";
  } else if constexpr (IsVector<U>::value) {
    return "list of " + TraceKindName<typename U::value_type>();
  } else if constexpr (requires { TraceKind(std::type_identity<U>{}); }) {
    return std::string(TraceKind(std::type_identity<U>{}));
  } else {
    return "value";
  }
}

// ---- Trace hook ----

using ChannelTraceHook = std::function<void(std::string_view name, const nlohmann::json& args)>;

// Sets the hook that sees every raise; an empty function turns tracing off.
void SetChannelTrace(ChannelTraceHook hook);

namespace detail {
// Mirrors "a hook is set" so that an untraced raise needs one relaxed load and nothing else.
extern std::atomic<bool> channelTraceOn;
void CallChannelTrace(std::string_view name, const nlohmann::json& args);
// Unique across all channels, so a lambda's tag never matches another owner's by accident.
std::uint64_t NextCallbackTag();
}  // namespace detail

// ---- Base and registry ----

// What the registry knows of a channel, whatever its argument list.
class ChannelBase {
 public:
  virtual ~ChannelBase();

  const std::string& Name() const { return name_; }
  virtual std::size_t ListenerCount() const = 0;
  // Drops every callback. Captures taken earlier keep theirs.
  virtual void Clear() = 0;
  // Raises with arguments given as a JSON array of plain values; false and an error text naming
  // the channel when the count, a kind or a type does not allow it (nothing is raised then).
  virtual bool RaiseJson(const nlohmann::json& args, std::string& error) const = 0;
  // The kinds of the arguments, in order (TraceKindName), and whether a script can give them all.
  virtual std::vector<std::string> ArgumentKinds() const = 0;
  virtual bool RaisableFromScript() const = 0;

 protected:
  ChannelBase() = default;
  // A non-empty name registers this channel, unless another live channel already has the name.
  explicit ChannelBase(std::string name);
  // A copy is a capture: same name, never registered.
  ChannelBase(const ChannelBase& other) : name_(other.name_) {}
  // A registered channel keeps its name (its key in the registry); a capture takes the other's.
  ChannelBase& operator=(const ChannelBase& other);

 private:
  std::string name_;
  bool registered_ = false;
};

// Every named channel alive in the program, by name.
class ChannelRegistry {
 public:
  using Table = std::map<std::string, ChannelBase*, std::less<>>;

  static const Table& All();
  static std::map<std::string, std::size_t> ListenerCounts();
  // Empties every registered channel, as a fresh process would have them.
  static void ClearAll();
  // Raises the named channel with script arguments; false and an error text when there is no such
  // channel or the arguments do not fit it.
  static bool RaiseFromJson(std::string_view name, const nlohmann::json& args, std::string& error);

 private:
  friend class ChannelBase;
  static Table& Mutable();
};

// ---- Channel ----

template <class... Args>
class Channel final : public ChannelBase {
 public:
  using Function = std::function<void(Args...)>;

  Channel() = default;
  explicit Channel(std::string name) : ChannelBase(std::move(name)) {}
  Channel(const Channel&) = default;
  Channel& operator=(const Channel&) = default;

  // Member function fixed at compile time: the call is direct, no pointer to decode per raise.
  template <auto Method, class T>
  void Join(T* listener) {
    Append(MakeMember<Method>(listener));
  }
  template <auto Method, class T>
  void Leave(T* listener) {
    RemoveLast(MakeMember<Method>(listener).key);
  }

  // Member function chosen at run time; identical identity to the compile-time form.
  template <class T>
  void Join(T* listener, void (T::*method)(Args...)) {
    Append(MakeRuntimeMember(listener, method));
  }
  template <class T>
  void Leave(T* listener, void (T::*method)(Args...)) {
    RemoveLast(MakeRuntimeMember(listener, method).key);
  }

  // Any callable, owned by `owner`; the returned tag identifies this entry for Leave.
  std::uint64_t Join(void* owner, Function function) {
    const std::uint64_t tag = detail::NextCallbackTag();
    Callback callback{&InvokeFunction, Key{owner, &typeid(Function), {}}, std::move(function)};
    std::memcpy(callback.key.bits.data(), &tag, sizeof tag);
    Append(std::move(callback));
    return tag;
  }
  void Leave(void* owner, std::uint64_t tag) {
    Key key{owner, &typeid(Function), {}};
    std::memcpy(key.bits.data(), &tag, sizeof tag);
    RemoveLast(key);
  }
  // Removes every callback whose listener or owner is `owner`, whichever way it joined. Addresses
  // compare as given at Join: pass the same pointer (normally `this` of the joining class).
  void LeaveAll(void* owner) {
    if (!Contains([owner](const Callback& c) { return c.key.listener == owner; })) return;
    auto& list = Writable();
    std::erase_if(list, [owner](const Callback& c) { return c.key.listener == owner; });
  }

  void Raise(Args... args) const {
    if (detail::channelTraceOn.load(std::memory_order_relaxed)) [[unlikely]]
      Trace(args...);
    if (!list_) return;
    const std::shared_ptr<const List> snapshot = list_;  // joins and leaves from here on make a new list
    for (const Callback& callback : *snapshot) callback.invoke(callback, args...);
  }

  std::size_t ListenerCount() const override { return list_ ? list_->size() : 0; }
  void Clear() override { list_.reset(); }
  bool RaiseJson(const nlohmann::json& args, std::string& error) const override;
  std::vector<std::string> ArgumentKinds() const override { return {TraceKindName<Args>()...}; }
  bool RaisableFromScript() const override { return (ScriptValue<std::decay_t<Args>> && ...); }

 private:
  // Member function pointers compare as their bytes together with the exact (listener type,
  // pointer type) pair; the same member of the same class always has the same bytes.
  using Bits = std::array<unsigned char, 2 * sizeof(void*)>;
  struct Key {
    void* listener;
    const std::type_info* kind;
    Bits bits;
    bool operator==(const Key& other) const {
      return listener == other.listener && bits == other.bits && *kind == *other.kind;
    }
  };
  struct Callback;
  using Invoker = void (*)(const Callback&, const Args&...);
  struct Callback {
    Invoker invoke;
    Key key;
    Function function;  // only for callables joined with an owner
  };
  using List = std::vector<Callback>;

  template <class T, class M>
  struct Kind {};

  template <class T, class M>
  static Key MemberKey(T* listener, M method) {
    static_assert(sizeof(M) <= sizeof(Bits), "member function pointer larger than expected");
    Key key{static_cast<void*>(listener), &typeid(Kind<T, M>), {}};
    std::memcpy(key.bits.data(), &method, sizeof method);
    return key;
  }

  template <auto Method, class T>
  static Callback MakeMember(T* listener) {
    using Exact = void (T::*)(Args...);
    static_assert(std::is_invocable_v<decltype(Method), T&, const Args&...>,
                  "the member function cannot take this channel's arguments");
    // Keyed as the exact type when it converts, so Join<&T::F>(p) and Leave(p, &T::F) agree.
    if constexpr (std::is_convertible_v<decltype(Method), Exact>)
      return Callback{&InvokeMember<Method, T>, MemberKey(listener, static_cast<Exact>(Method)), {}};
    else
      return Callback{&InvokeMember<Method, T>, MemberKey(listener, Method), {}};
  }

  template <class T>
  static Callback MakeRuntimeMember(T* listener, void (T::*method)(Args...)) {
    return Callback{&InvokeRuntimeMember<T>, MemberKey(listener, method), {}};
  }

  template <auto Method, class T>
  static void InvokeMember(const Callback& callback, const Args&... args) {
    (static_cast<T*>(callback.key.listener)->*Method)(args...);
  }
  template <class T>
  static void InvokeRuntimeMember(const Callback& callback, const Args&... args) {
    void (T::*method)(Args...);
    std::memcpy(&method, callback.key.bits.data(), sizeof method);
    (static_cast<T*>(callback.key.listener)->*method)(args...);
  }
  static void InvokeFunction(const Callback& callback, const Args&... args) { callback.function(args...); }

  // The list to change: in place when nobody else holds it (no raise running, no capture), else a
  // fresh copy, so running raises and captures keep the list they started with.
  List& Writable() {
    if (!list_) {
      list_ = std::make_shared<List>();
    } else if (list_.use_count() > 1) {
      list_ = std::make_shared<List>(*list_);
    }
    return *list_;
  }

  void Append(Callback callback) { Writable().push_back(std::move(callback)); }

  void RemoveLast(const Key& key) {
    if (!list_) return;
    for (std::size_t i = list_->size(); i-- > 0;) {
      if ((*list_)[i].key == key) {
        auto& list = Writable();
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }

  template <class Pred>
  bool Contains(Pred pred) const {
    if (!list_) return false;
    for (const Callback& callback : *list_)
      if (pred(callback)) return true;
    return false;
  }

  void Trace(const Args&... args) const {
    static_assert((TraceValue<Args> && ...), "every channel argument type needs a ToTraceValue overload");
    nlohmann::json array = nlohmann::json::array();
    (array.push_back(ToTraceValue(args)), ...);
    detail::CallChannelTrace(Name(), array);
  }

  // Shared and copied on write: a raise or a capture costs one reference count.
  std::shared_ptr<List> list_;
};

template <class... Args>
bool Channel<Args...>::RaiseJson(const nlohmann::json& args, std::string& error) const {
  constexpr std::size_t count = sizeof...(Args);
  const bool empty = args.is_null() || (args.is_array() && args.empty());
  if (!args.is_array() && !(empty && count == 0)) {
    error = Name() + ": arguments must be a list";
    return false;
  }
  if (args.size() != count && !(empty && count == 0)) {
    error = Name() + ": takes " + std::to_string(count) + " argument" + (count == 1 ? "" : "s") + ", got " +
            std::to_string(args.size());
    return false;
  }
  if constexpr (!(ScriptValue<std::decay_t<Args>> && ...)) {
    // Report the first argument a script cannot give (1-based, as a person counts them).
    std::size_t index = 0, first = 0;
    ((++index, first = (first == 0 && !ScriptValue<std::decay_t<Args>>) ? index : first), ...);
    error = Name() + ": argument " + std::to_string(first) + " cannot be given from a script";
    return false;
  } else {
    std::tuple<std::decay_t<Args>...> values;
    std::size_t bad = 0;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((bad = (bad == 0 && !FromTraceValue(args[I], std::get<I>(values))) ? I + 1 : bad), ...);
    }(std::index_sequence_for<Args...>{});
    if (bad != 0) {
      error = Name() + ": argument " + std::to_string(bad) + " has the wrong kind of value (" +
              args[bad - 1].dump() + ")";
      return false;
    }
    std::apply([this](const auto&... v) { Raise(v...); }, values);
    return true;
  }
}

}  // namespace core
