#include "engine/base/Channel.h"

#include "engine/base/StaticState.h"

namespace core {

namespace {
// Listeners belong to a run of the app; a new run starts with every channel empty.
const bool kStaticsRegistered = engine::StaticState::Register("ChannelRegistry", &ChannelRegistry::ClearAll);
}  // namespace

namespace detail {

std::atomic<bool> channelTraceOn{false};

namespace {
ChannelTraceHook& TraceHook() {
  static ChannelTraceHook hook;
  return hook;
}
}  // namespace

void CallChannelTrace(std::string_view name, const nlohmann::json& args) {
  // A copy, so a hook that replaces or clears itself while running is not destroyed mid-call.
  const ChannelTraceHook hook = TraceHook();
  if (hook) hook(name, args);
}

std::uint64_t NextCallbackTag() {
  static std::uint64_t next = 0;
  return ++next;
}

}  // namespace detail

void SetChannelTrace(ChannelTraceHook hook) {
  const bool on = static_cast<bool>(hook);
  detail::TraceHook() = std::move(hook);
  detail::channelTraceOn.store(on, std::memory_order_relaxed);
}

ChannelBase::ChannelBase(std::string name) : name_(std::move(name)) {
  if (name_.empty()) return;
  // A second live channel with a taken name stays out: the first keeps answering to it.
  registered_ = ChannelRegistry::Mutable().emplace(name_, this).second;
}

ChannelBase::~ChannelBase() {
  if (registered_) ChannelRegistry::Mutable().erase(name_);
}

ChannelBase& ChannelBase::operator=(const ChannelBase& other) {
  if (!registered_) name_ = other.name_;
  return *this;
}

ChannelRegistry::Table& ChannelRegistry::Mutable() {
  // Function-local: channels are static members spread over many files, constructed in an order
  // no one controls; the table exists from the first registration and outlives every channel
  // registered after it was made.
  static Table table;
  return table;
}

const ChannelRegistry::Table& ChannelRegistry::All() { return Mutable(); }

std::map<std::string, std::size_t> ChannelRegistry::ListenerCounts() {
  std::map<std::string, std::size_t> counts;
  for (const auto& [name, channel] : Mutable()) counts.emplace(name, channel->ListenerCount());
  return counts;
}

void ChannelRegistry::ClearAll() {
  for (const auto& [name, channel] : Mutable()) channel->Clear();
}

bool ChannelRegistry::RaiseFromJson(std::string_view name, const nlohmann::json& args, std::string& error) {
  const Table& table = Mutable();
  const auto found = table.find(name);
  if (found == table.end()) {
    error = std::string(name) + ": no such channel";
    return false;
  }
  return found->second->RaiseJson(args, error);
}

}  // namespace core
