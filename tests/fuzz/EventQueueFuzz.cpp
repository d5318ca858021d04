// Feeds arbitrary bytes to the reader of the SDK's event queue file (tn_an_dl, both the journal and
// the previous version's JSON layout). Bytes that are no queue file are refused with a reason; a
// queue that is read keeps its bound (10,000 events, on load as well), holds no more in flight than
// it holds in all, and every event it kept is one line of JSON text, as it goes on the wire.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "sdk/queue/EventQueue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string why;
  const std::optional<Tandem::EventQueue::Contents> read = Tandem::EventQueue::Parse(bytes, "fuzz", &why);
  if (!read) {
    if (why.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (read->events.size() > Tandem::EventQueue::kMaxEvents) std::abort();
  if (read->sending > read->events.size()) std::abort();
  for (const std::string& event : read->events)
    if (event.empty() || event.find('\n') != std::string::npos) std::abort();
  return 0;
}
