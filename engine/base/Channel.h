#pragma once
// Event channels: static multicast callbacks owned by the class that raises them.
//
//   struct StageManagerChannels { static inline engine::Channel<int> OnLevelGenerated{"StageManager.OnLevelGenerated"}; };
//   StageManager::OnLevelGenerated.Join<&UIManager::OnLevelGenerated>(this);   // in creation
//   StageManager::OnLevelGenerated.Leave<&UIManager::OnLevelGenerated>(this);  // in destruction
//   StageManager::OnLevelGenerated.Raise(5);
//
// Contract (main thread only, no locking):
// - Join appends a callback; Leave removes the LAST callback with the same listener and member
//   function (lambdas: the same owner and tag); leaving one that is not there changes nothing. A
//   channel made with Duplicates::Ignored ignores a join of a callback it already holds, so such a
//   listener is called once per raise however often it joined.
// - Raise reads the list once when it begins and calls that snapshot in order, synchronously.
//   Joins and leaves made while it runs take effect with the next raise. Nested raises run
//   depth-first. Raising an empty channel does nothing (apart from the trace hook, if set).
// - A listener with a life token (a Component, a GameObject) is called only while it lives: a
//   callback whose listener is gone is skipped, never called, even from a capture, and the next
//   join or leave drops it (a new listener may live where the old one did).
// - Copying a channel captures the callbacks present at that moment; raising the copy later calls
//   exactly those that still live.
// - A channel constructed with a name registers itself in ChannelRegistry (copies do not) so the
//   headless driver can trace, count, clear and raise channels by name. A channel without a name
//   is its owner's own: not registered and not traced.
// - The trace hook, off by default, sees every raise of a named channel before its listeners, with
//   the arguments as a JSON array. Off costs one relaxed atomic load per raise and no formatting.
//
// Argument types must have a ToTraceValue(TraceWriter&, value) overload (below, or found by
// argument-dependent lookup next to the type). Raising from a script needs a FromTraceValue
// overload as well; types without one (content assets, records) refuse script raises with an error
// text instead of failing to build. Only the forward declarations of the JSON library are seen
// here: values are written and read through TraceWriter and ScriptArg, defined in Channel.cpp.
#include <algorithm>
#include <array>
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

#include <nlohmann/json_fwd.hpp>

namespace engine {

// ---- Trace values: how channel arguments appear in traces and how scripts give them. ----

// Writes the argument list of one traced raise: each call adds one value; BeginList and
// BeginObject open a nested list or object (inside an object, Key names the next value) and End
// closes the innermost one.
class TraceWriter {
 public:
  TraceWriter();
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  void Null();
  void Bool(bool value);
  void Int(std::int64_t value);
  void Unsigned(std::uint64_t value);
  void Number(double value);
  void Text(std::string_view value);
  void BeginList();
  void BeginObject();
  void Key(std::string_view key);
  void End();

  // The values written so far, as a JSON array.
  const nlohmann::json& Json() const;

 private:
  struct Values;
  std::unique_ptr<Values> values_;
};

template <class T>
  requires std::is_arithmetic_v<T>
void ToTraceValue(TraceWriter& out, T value) {
  if constexpr (std::is_same_v<T, bool>)
    out.Bool(value);
  else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
    out.Int(value);
  else if constexpr (std::is_integral_v<T>)
    out.Unsigned(value);
  else
    out.Number(static_cast<double>(value));
}
inline void ToTraceValue(TraceWriter& out, const std::string& value) { out.Text(value); }
inline void ToTraceValue(TraceWriter& out, const char* value) { value ? out.Text(value) : out.Null(); }

template <class T>
void ToTraceValue(TraceWriter& out, const std::vector<T>& values);

template <class T>
concept TraceValue = requires(TraceWriter& out, const T& value) { ToTraceValue(out, value); };

template <class T>
void ToTraceValue(TraceWriter& out, const std::vector<T>& values) {
  static_assert(TraceValue<T>, "channel argument element type needs a ToTraceValue overload");
  out.BeginList();
  for (const T& value : values) ToTraceValue(out, value);
  out.End();
}

// One value a script gave (a view of the driver's JSON, valid while the raise is being read).
class ScriptArg {
 public:
  ScriptArg(const nlohmann::json& value) : value_(&value) {}  // implicit: a JSON value is an argument

  bool IsBool() const;
  bool IsUnsigned() const;  // a whole number without a sign
  bool IsInteger() const;   // a whole number, signed or not
  bool IsNumber() const;    // any number, fractions too
  bool IsText() const;
  bool Bool() const;
  std::uint64_t Unsigned() const;
  std::int64_t Integer() const;
  double Number() const;
  std::string Text() const;
  std::string Dump() const;  // as JSON text, for error messages

 private:
  const nlohmann::json* value_;
};

// The argument list a script gave: a JSON array, or null for none.
class ScriptArgs {
 public:
  ScriptArgs(const nlohmann::json& values) : values_(&values) {}

  bool IsNull() const;
  bool IsList() const;
  std::size_t size() const;
  ScriptArg operator[](std::size_t index) const;

 private:
  const nlohmann::json* values_;
};

// Script values: true only when the value has the right kind and fits the type; the target is
// left alone otherwise. Integers refuse fractions and values outside the type's range.
inline bool FromTraceValue(const ScriptArg& arg, bool& value) {
  if (!arg.IsBool()) return false;
  value = arg.Bool();
  return true;
}

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
bool FromTraceValue(const ScriptArg& arg, T& value) {
  using Limits = std::numeric_limits<T>;
  if (arg.IsUnsigned()) {
    const auto raw = arg.Unsigned();
    if (raw > static_cast<std::uint64_t>(Limits::max())) return false;
    value = static_cast<T>(raw);
    return true;
  }
  if (!arg.IsInteger()) return false;  // fractions and non-numbers
  const auto raw = arg.Integer();
  if constexpr (std::is_signed_v<T>) {
    if (raw < static_cast<std::int64_t>(Limits::min()) || raw > static_cast<std::int64_t>(Limits::max())) return false;
  } else {
    if (raw < 0 || static_cast<std::uint64_t>(raw) > static_cast<std::uint64_t>(Limits::max())) return false;
  }
  value = static_cast<T>(raw);
  return true;
}

// Whether a finite double is too large for a float (or a double): such a value does not fit.
bool OutOfFloatRange(double raw, double max);

template <class T>
  requires std::is_floating_point_v<T>
bool FromTraceValue(const ScriptArg& arg, T& value) {
  if (!arg.IsNumber()) return false;
  const double raw = arg.Number();
  if (OutOfFloatRange(raw, static_cast<double>(std::numeric_limits<T>::max()))) return false;
  value = static_cast<T>(raw);
  return true;
}

inline bool FromTraceValue(const ScriptArg& arg, std::string& value) {
  if (!arg.IsText()) return false;
  value = arg.Text();
  return true;
}

template <class T>
concept ScriptValue = std::default_initializable<T> && requires(const ScriptArg& arg, T& value) {
  { FromTraceValue(arg, value) } -> std::same_as<bool>;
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
void CallChannelTrace(std::string_view name, const TraceWriter& args);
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
  virtual bool RaiseJson(const ScriptArgs& args, std::string& error) const = 0;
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

// Whether a join of a callback the channel already holds adds it again.
enum class Duplicates { Allowed, Ignored };

template <class... Args>
class Channel final : public ChannelBase {
 public:
  using Function = std::function<void(Args...)>;

  Channel() = default;
  explicit Channel(std::string name) : ChannelBase(std::move(name)) {}
  explicit Channel(Duplicates duplicates) : duplicates_(duplicates) {}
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

  // A plain function, identified by its address.
  void Join(void (*function)(Args...)) { Append(MakePlain(function)); }
  void Leave(void (*function)(Args...)) { RemoveLast(MakePlain(function).key); }

  // Any callable, owned by `owner`; the returned tag identifies this entry for Leave.
  std::uint64_t Join(void* owner, Function function) {
    const std::uint64_t tag = detail::NextCallbackTag();
    Callback callback{&InvokeFunction, Key{owner, &typeid(Function), {}}, std::move(function), {}};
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
    for (const Callback& callback : *snapshot)
      if (!Gone(callback)) callback.invoke(callback, args...);
  }

  // Callbacks whose listener lives (those of listeners gone since they joined are not counted).
  std::size_t ListenerCount() const override {
    return list_ ? static_cast<std::size_t>(std::count_if(list_->begin(), list_->end(), [](const Callback& c) { return !Gone(c); }))
                 : 0;
  }
  void Clear() override { list_.reset(); }
  bool RaiseJson(const ScriptArgs& args, std::string& error) const override;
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
    Function function;             // only for callables joined with an owner
    std::weak_ptr<const bool> life;  // the listener's life token, when it has one
    bool guarded = false;
  };
  using List = std::vector<Callback>;

  template <class T, class M>
  struct Kind {};

  template <class T, class M>
  static Key MemberKey(T* listener, M method) {
    static_assert(sizeof(M) <= sizeof(Bits), "member function pointer larger than expected");
    Key key{const_cast<void*>(static_cast<const void*>(listener)), &typeid(Kind<T, M>), {}};
    std::memcpy(key.bits.data(), &method, sizeof method);
    return key;
  }

  // A listener that has a life token is held to it, so a raise can never reach it once it is gone.
  template <class T>
  static Callback Guarded(Callback callback, T* listener) {
    if constexpr (requires { listener->life(); }) {
      callback.life = listener->life();
      callback.guarded = true;
    }
    return callback;
  }

  template <auto Method, class T>
  static Callback MakeMember(T* listener) {
    using Exact = void (T::*)(Args...);
    static_assert(std::is_invocable_v<decltype(Method), T&, const Args&...>,
                  "the member function cannot take this channel's arguments");
    // Keyed as the exact type when it converts, so Join<&T::F>(p) and Leave(p, &T::F) agree.
    if constexpr (std::is_convertible_v<decltype(Method), Exact>)
      return Guarded(Callback{&InvokeMember<Method, T>, MemberKey(listener, static_cast<Exact>(Method)), {}, {}},
                     listener);
    else
      return Guarded(Callback{&InvokeMember<Method, T>, MemberKey(listener, Method), {}, {}}, listener);
  }

  template <class T>
  static Callback MakeRuntimeMember(T* listener, void (T::*method)(Args...)) {
    return Guarded(Callback{&InvokeRuntimeMember<T>, MemberKey(listener, method), {}, {}}, listener);
  }

  static Callback MakePlain(void (*function)(Args...)) {
    Callback callback{&InvokePlain, Key{nullptr, &typeid(void (*)(Args...)), {}}, {}, {}};
    static_assert(sizeof function <= sizeof(Bits), "function pointer larger than expected");
    std::memcpy(callback.key.bits.data(), &function, sizeof function);
    return callback;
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
  static void InvokePlain(const Callback& callback, const Args&... args) {
    void (*function)(Args...);
    std::memcpy(&function, callback.key.bits.data(), sizeof function);
    function(args...);
  }
  static void InvokeFunction(const Callback& callback, const Args&... args) { callback.function(args...); }

  static bool Gone(const Callback& callback) { return callback.guarded && callback.life.expired(); }

  // The list to change: in place when nobody else holds it (no raise running, no capture), else a
  // fresh copy, so running raises and captures keep the list they started with. Callbacks of
  // listeners that are gone leave it here.
  List& Writable() {
    if (!list_) {
      list_ = std::make_shared<List>();
    } else if (list_.use_count() > 1) {
      list_ = std::make_shared<List>(*list_);
    }
    std::erase_if(*list_, &Channel::Gone);
    return *list_;
  }

  void Append(Callback callback) {
    auto& list = Writable();
    if (duplicates_ == Duplicates::Ignored &&
        std::any_of(list.begin(), list.end(), [&](const Callback& c) { return c.key == callback.key; }))
      return;
    list.push_back(std::move(callback));
  }

  void RemoveLast(const Key& key) {
    if (!list_) return;
    for (std::size_t i = list_->size(); i-- > 0;) {
      if ((*list_)[i].key == key) {
        auto& list = Writable();
        // Writable may have dropped callbacks of listeners that are gone: find the entry again.
        for (std::size_t j = list.size(); j-- > 0;)
          if (list[j].key == key) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
            return;
          }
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
    if (Name().empty()) return;
    TraceWriter out;
    (ToTraceValue(out, args), ...);
    detail::CallChannelTrace(Name(), out);
  }

  // Shared and copied on write: a raise or a capture costs one reference count.
  std::shared_ptr<List> list_;
  Duplicates duplicates_ = Duplicates::Allowed;
};

template <class... Args>
bool Channel<Args...>::RaiseJson(const ScriptArgs& args, std::string& error) const {
  constexpr std::size_t count = sizeof...(Args);
  const bool empty = args.IsNull() || (args.IsList() && args.size() == 0);
  if (!args.IsList() && !(empty && count == 0)) {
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
              args[bad - 1].Dump() + ")";
      return false;
    }
    std::apply([this](const auto&... v) { Raise(v...); }, values);
    return true;
  }
}

}  // namespace engine
