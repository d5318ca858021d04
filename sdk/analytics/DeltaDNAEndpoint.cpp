/*
 * Turns standard events into JSON texts, queues them in the shared eventLog and sends the queue in
 * batches. LogStandardEvent builds the envelope, SetupEvent fills in the parameters and may change
 * the name, and Update decides each frame whether to start CoAPIRequest. That routine runs
 * BeginRequest, repeats FollowRedirect while it returns true, and finishes in EndRequest; if it is
 * destroyed first, InFlight's destructor calls AbandonRequest instead. Whichever of the two ends
 * the send must settle the taken batch and clear isRequestRunning, or no further send starts. Init
 * has to run before events are logged, as it sets userId and loads the queue.
 */
#include "sdk/analytics/DeltaDNAEndpoint.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/base/FieldReader.h"
#include "engine/base/StaticState.h"
#include "engine/runtime/Facades.h"
#include "engine/time/Routine.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/analytics/AnalyticsConsent.h"
#include "sdk/analytics/DecimalText.h"
#include "sdk/analytics/SdkLog.h"
#include "sdk/analytics/Uuid.h"

namespace Tandem {

using Json = nlohmann::ordered_json;

EventQueue DeltaDNAEndpoint::eventLog;
std::function<void(long, std::size_t)> DeltaDNAEndpoint::requestObserver;

// One send from its start to its answer: the lock it holds, the request and the batch size. If the
// routine ends before the answer (its component destroyed), the send is undone here.
struct DeltaDNAEndpoint::InFlight {
  // Keeps the endpoint alive while the routine is suspended. It is declared before the lock
  // because members are destroyed in reverse order: the lock must let go of syncLock before the
  // endpoint that owns the mutex can go.
  std::shared_ptr<DeltaDNAEndpoint> endpoint;
  std::unique_lock<std::recursive_mutex> lock;
  engine::WebRequest web;
  std::size_t events = 0;
  // True from BeginRequest until EndRequest or AbandonRequest has settled the batch; the
  // destructor acts only while it is set.
  bool open = false;
  // For the redirects the send follows itself: the body again, the addresses met so far, and why
  // the last 3xx was not followed.
  std::string body;
  // The first entry is the address the send started on, whose scheme the later ones must share.
  std::vector<std::string> addresses;
  std::string redirectFault;

  InFlight() = default;
  // Clears the source's open flag by exchange. If it were only copied, the moved-from object's
  // destructor would also abandon the send that now belongs to this one.
  InFlight(InFlight&& other) noexcept
      : endpoint(std::move(other.endpoint)),
        lock(std::move(other.lock)),
        web(std::move(other.web)),
        events(other.events),
        open(std::exchange(other.open, false)),
        body(std::move(other.body)),
        addresses(std::move(other.addresses)),
        redirectFault(std::move(other.redirectFault)) {}
  InFlight& operator=(InFlight&&) = delete;
  // The body runs before the members are destroyed, so syncLock is still held while AbandonRequest
  // changes the queue, and is released just after.
  ~InFlight() {
    if (open && endpoint) endpoint->AbandonRequest(*this);
  }
};

engine::Co CoAPIRequest(std::shared_ptr<DeltaDNAEndpoint> endpoint);

namespace {

// Exists for its initializer, which registers the reset while this file's statics are being set
// up.
const bool kStaticsRegistered = engine::StaticState::Register("Tandem::DeltaDNAEndpoint", &DeltaDNAEndpoint::ResetStatics);

constexpr const char* kSdkVersion = "TandemFramework";

bool IsIOS() { return engine::SystemInfo::device().platform == "IPhonePlayer"; }

std::string UtcTimestamp() {
  using namespace std::chrono;
  // Cutting to milliseconds first and then to days leaves the time since midnight as the
  // difference, which hh_mm_ss splits: 7 h 8 min 9 s 42 ms prints as 07:08:09.042.
  const auto now = floor<milliseconds>(engine::DateTime::UtcNow());
  const auto day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> time{now - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d.%03d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
  return text;
}

// A parameter as text: texts as they are, enumerations by name; nothing for other kinds.
std::optional<std::string> TextOf(const EventParams& p, std::string_view key) {
  const ParamValue* v = p.Find(key);
  if (!v) return std::nullopt;
  if (auto* s = v->get_if<std::string>()) return *s;
  if (auto* e = v->get_if<EnumValue>()) return e->name;
  return std::nullopt;
}

// The game sends decimal stage ids and "0" before any level; anything else counts as level 0.
int LevelIdOf(const EventParams& p) { return ParseDecimalInt(TextOf(p, "level_id").value_or("")).value_or(0); }

// Without a precision argument, to_chars writes the fewest digits that read back as the same
// float: 6.1f gives "6.1", where to_string would give "6.100000".
std::string Shortest(float value) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : std::to_string(value);
}

bool IsHttpAddress(const std::string& url) {
  for (std::string_view scheme : {"http://", "https://"})
    if (url.starts_with(scheme) && url.size() > scheme.size()) return true;
  return false;
}

// Statuses that make EndRequest narrow the batch down to a single event instead of just trying it
// again later.
bool IsPermanentRefusal(long status) { return status == 400 || status == 413 || status == 422; }

bool IsRedirect(long status) { return status >= 300 && status < 400; }

// "http" or "https" (lower case) for an address of either, else "".
std::string HttpSchemeOf(const std::string& url) {
  const std::size_t end = url.find("://");
  if (end == std::string::npos) return "";
  std::string scheme = url.substr(0, end);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char may hold.
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "http" || scheme == "https" ? scheme : "";
}

// "eventName eventUUID" of a queued event's text, for the line that says it was dropped.
std::string NameAndId(const std::string& eventText) {
  // With exceptions off, text that does not parse gives a discarded value, which fails the
  // is_object check below.
  Json event = Json::parse(eventText, nullptr, /*allow_exceptions=*/false);
  if (!event.is_object()) return "(unreadable event)";
  return event.value("eventName", std::string("?")) + " " + event.value("eventUUID", std::string("?"));
}

}  // namespace

// Replaces only the process-wide state; the intervals and flags of an existing endpoint stay as
// they are.
void DeltaDNAEndpoint::ResetStatics() {
  eventLog = EventQueue();
  requestObserver = nullptr;
}

// An empty name marks a kind whose name SetupEvent must supply; if it does not, LogStandardEvent
// drops the event. A kind absent from the map is dropped before anything is built.
const std::map<StandardEventType, std::string>& DeltaDNAEndpoint::standardEventMapping() {
  static const std::map<StandardEventType, std::string> mapping = {
      {StandardEventType::Install, "newPlayer"},
      {StandardEventType::SessionStart, "gameStarted"},
      {StandardEventType::HardwareInfo, "clientDevice"},
      {StandardEventType::AdStarted, ""},
      {StandardEventType::AdCompleted, ""},
      {StandardEventType::LevelStarted, "level_start"},
      {StandardEventType::LevelSucceeded, "level_complete"},
      {StandardEventType::LevelFailed, "level_fail"},
      {StandardEventType::Attribution, "varnetAttribution"},
  };
  return mapping;
}

void DeltaDNAEndpoint::Init() {
  initialPushInterval = pushInterval = Analytics::settings.PushInterval;
  userId = engine::SystemInfo::device().deviceUniqueIdentifier;
  LoadEventLog();
  addressUsable = IsHttpAddress(GetAPIEndpoint());
  if (!addressUsable)
    SdkLog(LogLevel::ERROR,
           "DeltaDNA: the collector address (DeltaDNAAPIURL) is not an http:// or https:// address; events are queued but "
           "not sent");
  // The hook holds only a weak reference, so it does not keep the endpoint alive and does nothing
  // once the endpoint is gone. The endpoint must already be owned by a shared_ptr here, or the
  // reference is empty.
  std::weak_ptr<DeltaDNAEndpoint> self = weak_from_this();
  engine::Runtime::Current().world.AddPostFrameHook([self] {
    if (auto endpoint = self.lock()) endpoint->SaveEventLog();
  });
}

void DeltaDNAEndpoint::Save() {
  // A send keeps syncLock across frames, so this may run while the same thread already holds it;
  // the recursive mutex lets it through, where a plain one would not.
  std::lock_guard<std::recursive_mutex> lock(syncLock);
  eventLog.Sync();
}

void DeltaDNAEndpoint::SaveEventLog() {
  std::lock_guard<std::recursive_mutex> lock(syncLock);
  eventLog.Save();
}

void DeltaDNAEndpoint::LoadEventLog() {
  std::lock_guard<std::recursive_mutex> lock(syncLock);
  eventLog.Load(engine::Application::persistentDataPath() / EventQueue::kFileName);
}

const std::string& DeltaDNAEndpoint::GetAPIEndpoint() {
  // Built on the first call and then kept, so later changes to the settings or the build kind do
  // not alter it. The built text contains at least the "/", so empty can only mean not built yet.
  if (apiEndpoint.empty()) {
    const TandemSettings& s = Analytics::settings;
    apiEndpoint = Analytics::CollectorBaseAddress() + "/" +
                  (engine::Application::isDevelopmentBuild() ? s.DeltaDNADevKey : s.DeltaDNALiveKey);
  }
  return apiEndpoint;
}

// With no device running (no runtime) the SDK's own platform: Android.
std::string DeltaDNAEndpoint::GetPlatform() { return engine::Runtime::HasCurrent() && IsIOS() ? "IOS" : "ANDROID"; }

// Unlike GetPlatform, which calls everything but an iPhone "ANDROID", this reports any other
// platform as "UNKNOWN".
std::string DeltaDNAEndpoint::GetOperatingSystem() {
  const std::string& platform = engine::SystemInfo::device().platform;
  if (platform == "Android") return "ANDROID";
  if (platform == "IPhonePlayer") return "IOS";
  return "UNKNOWN";
}

std::string DeltaDNAEndpoint::GetDeviceType() {
  const auto& device = engine::SystemInfo::device();
  const int longer = std::max(device.screenWidth, device.screenHeight);
  // At least 1, so a screen reported with a zero side does not divide by zero below.
  const int shorter = std::max(1, std::min(device.screenWidth, device.screenHeight));
  // Integer division drops the fraction: 2560 by 1600 gives 1 and can be a tablet, while 2400 by
  // 1080 gives 2 and is a phone at any size.
  const int ratio = longer / shorter;
  const float inches = DeviceDiagonalSizeInInches();
  return inches > 6.5f && ratio < 2 ? "TABLET" : "MOBILE_PHONE";
}

float DeltaDNAEndpoint::DeviceDiagonalSizeInInches() {
  const auto& device = engine::SystemInfo::device();
  // Pixels over dots per inch give inches, and the diagonal follows from the two sides. 1080 by
  // 2400 at 400 dpi is 2.7 by 6.0 inches, a diagonal of about 6.58; GetDeviceType still says phone
  // because the ratio is 2.
  const float width = static_cast<float>(device.screenWidth) / device.dpi;
  const float height = static_cast<float>(device.screenHeight) / device.dpi;
  const float inches = std::sqrt(width * width + height * height);
  engine::Debug::Log("Getting device inches: " + Shortest(inches));
  return inches;
}

void DeltaDNAEndpoint::LogStandardEvent(StandardEventType standardEventType, const EventParams& parameters) {
  auto mapped = standardEventMapping().find(standardEventType);
  if (mapped == standardEventMapping().end()) return;
  Json event = Json::object();
  event["eventName"] = mapped->second;
  event["eventTimestamp"] = UtcTimestamp();
  event["sessionID"] = Analytics::SESSION_ID;
  event["userID"] = userId;
  event["eventUUID"] = NewUuidHex();
  Json e = Json::object();
  SetupEvent(standardEventType, parameters, event, e);
  event["eventParams"] = std::move(e);
  // Checked only after SetupEvent, because advert events start with an empty name and receive
  // theirs there.
  if (event["eventName"].get<std::string>().empty()) return;
  // Only a refusal stops queueing. While the player is undecided events still queue, and Update
  // holds them back.
  if (AnalyticsConsent::Analytics() == ConsentChoice::Declined) return;
  std::lock_guard<std::recursive_mutex> lock(syncLock);
  // Invalid UTF-8 in a name or parameter becomes the replacement character; the default handler
  // would throw, which an Endpoint must not do.
  eventLog.Enqueue(event.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Takes the envelope as well as the parameters, because level and advert events may change
// eventName. The level cases test the name rather than the type, so the envelope must already
// carry the mapped name.
void DeltaDNAEndpoint::SetupEvent(StandardEventType type, const EventParams& p, Json& event, Json& e) const {
  const auto& device = engine::SystemInfo::device();
  const std::string platform = GetPlatform();
  switch (type) {
    case StandardEventType::Install:
      e["platform"] = platform;
      break;
    case StandardEventType::SessionStart:
      e["sdkVersion"] = kSdkVersion;
      e["platform"] = platform;
      e["clientVersion"] = engine::Runtime::Current().app.version;
      break;
    case StandardEventType::HardwareInfo:
      e["sdkVersion"] = kSdkVersion;
      e["platform"] = platform;
      e["deviceName"] = device.name;
      e["deviceType"] = GetDeviceType();
      e["hardwareVersion"] = device.model;
      e["operatingSystem"] = GetOperatingSystem();
      break;
    case StandardEventType::LevelStarted:
    case StandardEventType::LevelSucceeded:
    case StandardEventType::LevelFailed: {
      // Only a parameter that holds a bool and is true makes a replay; a missing one or one of
      // another type leaves "level_start".
      const ParamValue* replay = p.Find("replay");
      if (event["eventName"] == "level_start" && replay && replay->get_if<bool>() && *replay->get_if<bool>())
        event["eventName"] = "level_replay";
      if (event["eventName"] == "level_complete")
        if (const ParamValue* duration = p.Find("level_duration")) e["completion_duration"] = ToJson(*duration);
      e["level_id"] = LevelIdOf(p);
      break;
    }
    case StandardEventType::Attribution: {
      const bool hasAdid = p.Contains("adid");
      // A parameter that is missing or not text is left out altogether rather than sent empty.
      auto copy = [&](const char* to, const char* from) {
        if (auto text = TextOf(p, from)) e[to] = *text;
      };
      // The network goes out as acquisitionChannel only when an adid came with it, but as
      // vrnAttrNetwork in either case.
      if (hasAdid) copy("acquisitionChannel", "network");
      copy("vrnAttrAdgroup", "adgroup");
      copy("vrnAttrCampaign", "campaign");
      copy("vrnAttrCreative", "creative");
      copy("vrnAttrNetwork", "network");
      copy("vrnAttrTrackerName", "trackerName");
      copy("vrnAttrTrackerToken", "trackerToken");
      break;
    }
    case StandardEventType::AdStarted: {
      const std::string adType = TextOf(p, "ad_type").value_or("");
      if (adType != "REWARDED" && adType != "INTERSTITIAL") break;  // the name stays empty: dropped
      event["eventName"] = adType == "REWARDED" ? "rewarded_video" : "interstitial_video";
      e["video_reason"] = TextOf(p, "ad_source").value_or("");
      e["is_ad_view_fail"] = false;
      if (adType == "REWARDED") {
        e["resource_name"] = "reward";
        e["resource_quantity"] = 1;
      }
      e["level_id"] = LevelIdOf(p);
      break;
    }
    case StandardEventType::AdCompleted: {
      const std::string adType = TextOf(p, "ad_type").value_or("");
      // As for AdStarted, leaving here keeps the name empty, so the event is dropped.
      if (adType != "REWARDED" && adType != "INTERSTITIAL") break;
      event["eventName"] = adType == "REWARDED" ? "rewarded_video_complete" : "interstitial_video_complete";
      e["video_reason"] = TextOf(p, "ad_source").value_or("");
      e["level_id"] = LevelIdOf(p);
      break;
    }
    default:
      break;
  }
}

void DeltaDNAEndpoint::Update(float) {
  std::lock_guard<std::recursive_mutex> lock(syncLock);
  // The running flag is needed besides the lock: the lock is recursive and a send holds it on this
  // same thread, so the lock alone would let a second send begin.
  if (isRequestRunning || !addressUsable || eventLog.Waiting() == 0) return;
  // Where consent applies, nothing leaves before the player has granted analytics; a refusal
  // drops what waits (the events were made before the player could say no).
  if (!AnalyticsConsent::Known()) return;
  const ConsentChoice consent = AnalyticsConsent::Analytics();
  if (consent == ConsentChoice::Undecided) return;
  // Tested before the push interval, so a refusal empties the queue on the next free frame instead
  // of waiting for the next send to be due.
  if (consent == ConsentChoice::Declined) {
    SdkLog(LogLevel::WARNING, "DeltaDNA: analytics consent was declined; " + std::to_string(eventLog.Waiting()) +
                                  " queued events are dropped and no more are queued");
    eventLog.DropWaiting();
    return;
  }
  // lastPush starts at 0, so the first send also waits a full interval after start-up. The
  // comparison is strict: with an interval of 3, nothing goes at exactly 3.0 seconds.
  if (engine::Time::realtimeSinceStartup() - lastPush <= pushInterval) return;
  Analytics* component = Analytics::instance.get();
  // Without a component to run the routine, the events stay queued and the next frame tries again.
  if (!component) return;
  component->StartRoutine(CoAPIRequest(shared_from_this()));
}

engine::Co CoAPIRequest(std::shared_ptr<DeltaDNAEndpoint> endpoint) {
  // Lives in the coroutine's frame, so destroying the suspended routine runs InFlight's destructor
  // and puts the batch back.
  DeltaDNAEndpoint::InFlight request = endpoint->BeginRequest();
  do {
    // Taken anew on each pass, because FollowRedirect puts a new request into request.web.
    engine::WebRequest web = request.web;
    engine::WaitUntil done{[web] { return web.isDone(); }};
    co_await done;
  } while (endpoint->FollowRedirect(request));
  endpoint->EndRequest(request);
}

DeltaDNAEndpoint::InFlight DeltaDNAEndpoint::BeginRequest() {
  InFlight request;
  request.endpoint = shared_from_this();
  // Moves out with the returned InFlight and stays locked over many frames. It must be released on
  // the thread that took it.
  request.lock = std::unique_lock<std::recursive_mutex>(syncLock);
  request.open = true;
  isRequestRunning = true;
  lastPush = engine::Time::realtimeSinceStartup();
  // Takes at most batchLimit events, fewer than usual while EndRequest is searching for a refused
  // one. BatchBody comes after it because it writes out the batch just taken.
  request.events = eventLog.TakeBatch(batchLimit).size();
  request.body = eventLog.BatchBody();
  // The batch is in the file, marked in flight (TakeBatch wrote that), before any byte of it leaves.
  eventLog.Save();
  SdkLog(LogLevel::DEBUG, "APIRequest: " + engine::Excerpt(request.body, kMaxLoggedRequestBytes));
  // Recording the starting address makes a redirect back to it count as a loop.
  request.addresses = {GetAPIEndpoint()};
  // Redirects::None hands a 3xx back as the answer, which FollowRedirect then handles.
  request.web = engine::Runtime::Current().web.Put(GetAPIEndpoint(), request.body,
                                                  {{"Content-Type", "application/json"}}, engine::Redirects::None);
  return request;
}

// A 3xx is followed here rather than by the web client, so the batch goes to the new address by
// PUT again whatever the code (a client may turn a 303 into a GET), and only on the scheme it
// started on: the events never leave https for http, nor go anywhere but http(s). An address met
// before, or more than kMaxRedirects of them, is a loop.
bool DeltaDNAEndpoint::FollowRedirect(InFlight& request) {
  const engine::WebRequest& web = request.web;
  // Returning false ends the routine's loop and leaves this answer in request.web for EndRequest
  // to judge.
  if (web.result() == engine::WebResult::ConnectionError || !IsRedirect(web.responseCode())) return false;
  const std::string& next = web.redirectUrl();
  // Refers into the vector, so it must not be used after the push_back below, which may move the
  // strings.
  const std::string& first = request.addresses.front();
  if (next.empty()) {
    request.redirectFault = "it names no address to go to";
  } else if (HttpSchemeOf(next) != HttpSchemeOf(first)) {
    request.redirectFault = "it leads from " + HttpSchemeOf(first) + " to another scheme";
  } else if (std::find(request.addresses.begin(), request.addresses.end(), next) != request.addresses.end() ||
             request.addresses.size() > kMaxRedirects) {
    // With kMaxRedirects at 5, the list holds the starting address and five followed ones when a
    // sixth redirect arrives; 6 > 5 refuses it.
    request.redirectFault = "the redirects go round in a loop";
  } else {
    request.addresses.push_back(next);
    request.web = engine::Runtime::Current().web.Put(next, request.body, {{"Content-Type", "application/json"}},
                                                    engine::Redirects::None);
    return true;
  }
  return false;
}

void DeltaDNAEndpoint::EndRequest(InFlight& request) {
  const engine::WebRequest& web = request.web;
  const bool answered = web.result() != engine::WebResult::ConnectionError;
  // Stays 0 when no answer came, and that is the value the observer receives.
  const long status = answered ? web.responseCode() : 0;
  const std::string body = engine::Excerpt(web.body(), kMaxLoggedBodyBytes);
  // From a configured 3 the interval goes 4, 5 and so on up to 60. A configured 90 stays 90: the
  // inner min gives 60, and the outer max lifts it back.
  const auto backOff = [this] { pushInterval = std::max(initialPushInterval, std::min(pushInterval + 1, kMaxPushInterval)); };
  if (answered && status >= 200 && status < 300) {
    eventLog.Delivered();
    acceptedThisSession = true;
    pushInterval = initialPushInterval;
    // Ends any halving, so the next batch may be full size again.
    batchLimit = EventQueue::kMaxBatchEvents;
    engine::Debug::Log(body);
  } else if (answered && IsRedirect(status)) {
    // The address, which carries the key, is never logged; the fault is said once, not every send.
    if (!redirectFaultSaid)
      SdkLog(LogLevel::ERROR, "API ERROR: HTTP " + std::to_string(status) + ": the collector's redirect is not followed because " +
                                  (request.redirectFault.empty() ? "it names no address to go to" : request.redirectFault));
    // Set outside the test, since it holds from the first refused redirect onward; a later success
    // does not clear it.
    redirectFaultSaid = true;
    eventLog.ReturnToBack();
    backOff();
  } else {
    SdkLog(LogLevel::ERROR, "API ERROR: " + web.error() + (body.empty() ? "" : ": " + body));
    if (answered && IsPermanentRefusal(status)) {
      // A collector that refuses everything (a wrong environment key does that) says nothing about
      // the events: until it has taken some in this session, nothing is dropped for good.
      if (!acceptedThisSession && !refusalSaid)
        SdkLog(LogLevel::ERROR, "DeltaDNA: the collector answers HTTP " + std::to_string(status) +
                                    " and has accepted no event in this session; the queue is kept whole and the "
                                    "sends back off until it accepts");
      // Once true it stays true, and a refusal after an accepted batch does not set it.
      refusalSaid = refusalSaid || !acceptedThisSession;
      if (request.events > 1) {
        // A refused batch of 9 is followed by batches of 4, 2 and 1 if each is refused too.
        batchLimit = std::max<std::size_t>(1, request.events / 2);
        // At the front, the next smaller batch is drawn from these same events; behind the others,
        // the search would lose its place.
        eventLog.ReturnToFront();
        // Once something has been accepted the search goes on at the current interval; before
        // that, the refusals may concern every event, so the sends slow down.
        if (!acceptedThisSession) backOff();
      } else if (acceptedThisSession) {
        SdkLog(LogLevel::ERROR, "DeltaDNA: the collector refused the event " + NameAndId(eventLog.InFlight().front()) +
                                    " (HTTP " + std::to_string(status) + "); it is dropped");
        // Comes after the log line, which still reads the event from the batch in flight.
        // batchLimit stays at its reduced value until a batch is delivered.
        eventLog.DiscardBatch();
      } else {
        // Behind the others, so an event the collector would take is not held up by this one.
        eventLog.ReturnToBack();
        backOff();
      }
    } else {
      eventLog.ReturnToBack();
      backOff();
    }
  }
  // Done while the lock is still held, after the branch above has settled the batch.
  eventLog.Save();
  // Cleared so that the destructor, which runs when the routine ends, does not return the settled
  // batch a second time.
  request.open = false;
  isRequestRunning = false;
  // Released before the observer is called, so this send no longer holds the queue while outside
  // code runs.
  request.lock.unlock();
  if (requestObserver) requestObserver(status, request.events);
}

// Leaves the lock to InFlight's own destruction. The interval is not lengthened, but lastPush
// still counts from this send's start, so the next one waits out the usual time.
void DeltaDNAEndpoint::AbandonRequest(InFlight& request) {
  request.web.Abort();
  eventLog.ReturnToBack();
  request.open = false;
  isRequestRunning = false;
}

}  // namespace Tandem
