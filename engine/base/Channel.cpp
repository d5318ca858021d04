#include "engine/base/Channel.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/base/StaticState.h"

namespace engine {

namespace {
// Listeners belong to a run of the app; a new run starts with every channel empty.
const bool kStaticsRegistered = StaticState::Register("ChannelRegistry", &ChannelRegistry::ClearAll);
}  // namespace

namespace detail {

std::atomic<bool> channelTraceOn{false};

namespace {
ChannelTraceHook& TraceHook() {
  static ChannelTraceHook hook;
  return hook;
}
}  // namespace

void CallChannelTrace(std::string_view name, const TraceWriter& args) {
  // A copy, so a hook that replaces or clears itself while running is not destroyed mid-call.
  const ChannelTraceHook hook = TraceHook();
  if (hook) hook(name, args.Json());
}

std::uint64_t NextCallbackTag() {
  static std::uint64_t next = 0;
  return ++next;
}

}  // namespace detail

// ---- Trace values ----

struct TraceWriter::Values {
  nlohmann::json root = nlohmann::json::array();
  std::vector<nlohmann::json*> open{&root};  // the innermost list or object last
  std::string key;                           // the key of the next value inside an object

  nlohmann::json& Add(nlohmann::json value) {
    nlohmann::json& into = *open.back();
    if (into.is_object()) {
      nlohmann::json& slot = into[key];
      slot = std::move(value);
      return slot;
    }
    into.push_back(std::move(value));
    return into.back();
  }
};

TraceWriter::TraceWriter() : values_(std::make_unique<Values>()) {}
TraceWriter::~TraceWriter() = default;

void TraceWriter::Null() { values_->Add(nullptr); }
void TraceWriter::Bool(bool value) { values_->Add(value); }
void TraceWriter::Int(std::int64_t value) { values_->Add(value); }
void TraceWriter::Unsigned(std::uint64_t value) { values_->Add(value); }
void TraceWriter::Number(double value) { values_->Add(value); }
void TraceWriter::Text(std::string_view value) { values_->Add(std::string(value)); }
void TraceWriter::BeginList() { values_->open.push_back(&values_->Add(nlohmann::json::array())); }
void TraceWriter::BeginObject() { values_->open.push_back(&values_->Add(nlohmann::json::object())); }
void TraceWriter::Key(std::string_view key) { values_->key = key; }
void TraceWriter::End() {
  if (values_->open.size() > 1) values_->open.pop_back();
}
const nlohmann::json& TraceWriter::Json() const { return values_->root; }

bool ScriptArg::IsBool() const { return value_->is_boolean(); }
bool ScriptArg::IsUnsigned() const { return value_->is_number_unsigned(); }
bool ScriptArg::IsInteger() const { return value_->is_number_integer(); }
bool ScriptArg::IsNumber() const { return value_->is_number(); }
bool ScriptArg::IsText() const { return value_->is_string(); }
bool ScriptArg::Bool() const { return value_->get<bool>(); }
std::uint64_t ScriptArg::Unsigned() const { return value_->get<std::uint64_t>(); }
std::int64_t ScriptArg::Integer() const { return value_->get<std::int64_t>(); }
double ScriptArg::Number() const { return value_->get<double>(); }
std::string ScriptArg::Text() const { return value_->get<std::string>(); }
std::string ScriptArg::Dump() const { return value_->dump(); }

bool ScriptArgs::IsNull() const { return values_->is_null(); }
bool ScriptArgs::IsList() const { return values_->is_array(); }
std::size_t ScriptArgs::size() const { return values_->size(); }
ScriptArg ScriptArgs::operator[](std::size_t index) const { return ScriptArg((*values_)[index]); }

bool OutOfFloatRange(double raw, double max) { return std::isfinite(raw) && std::fabs(raw) > max; }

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

}  // namespace engine
