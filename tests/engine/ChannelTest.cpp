/*
 * Exercises channels, which call their joined listeners in order when raised, together with the
 * trace hook, the registry of named channels and the raising of a channel from JSON. Most tests
 * join Probe members that write one line per call to a shared journal, raise the channel, and
 * compare the whole journal, so order, repeats and missing calls all show. The trace hook is
 * shared by all channels, so a test that sets it has to take it away again before the objects its
 * lambda refers to are gone.
 */
#include "engine/base/Channel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace channel_test {

// A content-like type: traced by name through a lookup next to the type, never given by a script.
struct Asset {
  std::string name;
};
// Declared in Asset's own namespace because argument-dependent lookup searches there for a call
// made from inside engine. A null asset is traced as null, not as an empty name.
void ToTraceValue(engine::TraceWriter& out, const Asset* asset) { asset ? out.Text(asset->name) : out.Null(); }

}  // namespace channel_test

namespace engine {
namespace {

using channel_test::Asset;
using nlohmann::json;
using Journal = std::vector<std::string>;

// Listener that writes "<name>.<method><arg>" to a shared journal, and may run one armed action.
class Probe {
 public:
  // The journal is held by reference, so it has to be declared before the probes that write to it
  // and outlive them.
  Probe(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {}
  virtual ~Probe() = default;

  // The line is written before the armed action runs, so whatever that action causes appears after
  // it in the journal.
  void OnA(int value) {
    journal_.push_back(name_ + ".A" + std::to_string(value));
    if (armed_) {
      armed_ = false;  // before acting: the action may raise this channel again
      action_();
    }
  }
  // OnB and OnC are virtual where OnA is not, so the cases below also cover pointers to virtual
  // members, which have to be told apart when leaving.
  virtual void OnB(int value) { journal_.push_back(name_ + ".B" + std::to_string(value)); }
  virtual void OnC(int value) { journal_.push_back(name_ + ".C" + std::to_string(value)); }

  // Runs `action` once, inside the next OnA call.
  void Arm(std::function<void()> action) {
    action_ = std::move(action);
    armed_ = true;
  }

 private:
  std::string name_;
  Journal& journal_;
  std::function<void()> action_;
  bool armed_ = false;
};

// Clears the journal first, so the result holds this raise alone, and returns a copy that later
// raises cannot change. The channel is const so that captured copies can be raised too.
Journal RaiseAndTake(const Channel<int>& channel, Journal& journal, int value = 1) {
  journal.clear();
  channel.Raise(value);
  return journal;
}

// Each callback that is left must write exactly one line, since the size of expected is also
// compared with the listener count.
struct EditCase {
  const char* what;
  std::function<void(Channel<int>&, Probe& p, Probe& q, Journal& journal)> edit;
  Journal expected;
};

TEST(ChannelTest, JoinAndLeaveEditTheListAsRuled) {
  const std::vector<EditCase> cases = {
      {"calls in join order",
       [](auto& ch, auto& p, auto& q, auto&) {
         // The word template is needed because ch has a deduced type here: without it the < after
         // Join would be read as a comparison.
         ch.template Join<&Probe::OnA>(&p);
         ch.template Join<&Probe::OnA>(&q);
         ch.template Join<&Probe::OnB>(&p);
       },
       {"p.A1", "q.A1", "p.B1"}},
      {"joined twice is called twice",
       [](auto& ch, auto& p, auto&, auto&) {
         ch.template Join<&Probe::OnA>(&p);
         ch.template Join<&Probe::OnA>(&p);
       },
       {"p.A1", "p.A1"}},
      {"one leave removes one of two",
       [](auto& ch, auto& p, auto&, auto&) {
         ch.template Join<&Probe::OnA>(&p);
         ch.template Join<&Probe::OnA>(&p);
         ch.template Leave<&Probe::OnA>(&p);
       },
       {"p.A1"}},
      {"leave removes the last match",
       [](auto& ch, auto& p, auto&, auto&) {
         ch.template Join<&Probe::OnA>(&p);
         ch.template Join<&Probe::OnB>(&p);
         ch.template Join<&Probe::OnA>(&p);
         // The list is A, B, A before this. Dropping the last A leaves A, B; dropping the first
         // would leave B, A, which the expected order rules out.
         ch.template Leave<&Probe::OnA>(&p);
       },
       {"p.A1", "p.B1"}},
      {"leaving what is not there changes nothing",
       [](auto& ch, auto& p, auto& q, auto&) {
         // Three misses: a leave on an empty list, then the right member with the wrong owner,
         // then the right owner with the wrong member.
         ch.template Leave<&Probe::OnA>(&p);
         ch.template Join<&Probe::OnA>(&p);
         ch.template Leave<&Probe::OnA>(&q);
         ch.template Leave<&Probe::OnB>(&p);
       },
       {"p.A1"}},
      {"virtual members are told apart",
       [](auto& ch, auto& p, auto&, auto&) {
         ch.template Join<&Probe::OnB>(&p);
         ch.template Join<&Probe::OnC>(&p);
         ch.template Leave<&Probe::OnB>(&p);
       },
       {"p.C1"}},
      {"run-time and compile-time forms share identity",
       [](auto& ch, auto& p, auto& q, auto&) {
         // OnA joins by the run-time form and leaves by the compile-time one, and OnB the other
         // way round, so both forms must find each other's entries.
         ch.Join(&p, &Probe::OnA);
         ch.template Join<&Probe::OnB>(&p);
         ch.template Join<&Probe::OnC>(&q);
         ch.template Leave<&Probe::OnA>(&p);
         ch.Leave(&p, &Probe::OnB);
       },
       {"q.C1"}},
      {"a lambda leaves by its tag",
       [](auto& ch, auto& p, auto&, auto& journal) {
         // A lambda has no address or member pointer to be found by, so Join hands back a tag, and
         // Leave needs that tag together with the owner.
         const auto first = ch.Join(&p, [&journal](int v) { journal.push_back("L" + std::to_string(v)); });
         ch.Join(&p, [&journal](int v) { journal.push_back("M" + std::to_string(v)); });
         ch.Leave(&p, first);
         ch.Leave(nullptr, first + 1);  // right tag, wrong owner
       },
       {"M1"}},
      {"leave-all drops every callback of the owner only",
       [](auto& ch, auto& p, auto& q, auto& journal) {
         ch.template Join<&Probe::OnA>(&p);
         ch.Join(&p, [&journal](int v) { journal.push_back("L" + std::to_string(v)); });
         ch.template Join<&Probe::OnB>(&q);
         // Both of p's entries go, the member and the lambda, though they were joined in different
         // ways.
         ch.LeaveAll(&p);
       },
       {"q.B1"}},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    Journal journal;
    Probe p("p", journal), q("q", journal);
    Channel<int> channel;
    c.edit(channel, p, q, journal);
    // Counted before the raise, so the list itself is checked apart from what the calls write.
    EXPECT_EQ(channel.ListenerCount(), c.expected.size());
    EXPECT_EQ(RaiseAndTake(channel, journal), c.expected);
  }
}

TEST(ChannelTest, ChangesDuringARaiseTakeEffectWithTheNextRaise) {
  Journal journal;
  Probe p("p", journal), q("q", journal), r("r", journal);
  Channel<int> channel;
  channel.Join<&Probe::OnA>(&p);
  channel.Join<&Probe::OnA>(&q);
  // The action edits the list while the channel is being raised. The first raise still reaches q
  // and does not reach r; the second, with p no longer armed, finds q gone and r in its place.
  p.Arm([&] {
    channel.Leave<&Probe::OnA>(&q);  // not reached yet in this raise
    channel.Join<&Probe::OnA>(&r);
  });

  EXPECT_EQ(RaiseAndTake(channel, journal), (Journal{"p.A1", "q.A1"}));
  EXPECT_EQ(RaiseAndTake(channel, journal), (Journal{"p.A1", "r.A1"}));
}

TEST(ChannelTest, NestedRaisesRunDepthFirst) {
  Journal journal;
  Probe p("p", journal), q("q", journal), r("r", journal);
  Channel<int> outer, inner;
  outer.Join<&Probe::OnA>(&p);
  outer.Join<&Probe::OnB>(&q);
  inner.Join<&Probe::OnB>(&r);

  // The inner raise finishes inside p's call, so r's line comes before q, the next listener of the
  // outer channel, is called.
  p.Arm([&] { inner.Raise(2); });
  EXPECT_EQ(RaiseAndTake(outer, journal), (Journal{"p.A1", "r.B2", "q.B1"}));

  // The raise with 2 runs through p and q in full before the raise with 1 goes on to q, hence A1,
  // A2, B2, B1.
  p.Arm([&] { outer.Raise(2); });  // the same channel, re-entered from its own listener
  EXPECT_EQ(RaiseAndTake(outer, journal), (Journal{"p.A1", "p.A2", "q.B2", "q.B1"}));
}

TEST(ChannelTest, ACopyCapturesTheCallbacksPresentThen) {
  Journal journal;
  Probe p("p", journal), q("q", journal);
  Channel<int> channel("ChannelTest.Captured");
  channel.Join<&Probe::OnA>(&p);

  const Channel<int> captured = channel;
  // These edits touch the original only: the capture still calls p, while the channel now calls q
  // alone.
  channel.Join<&Probe::OnA>(&q);
  channel.Leave<&Probe::OnA>(&p);

  EXPECT_EQ(captured.Name(), "ChannelTest.Captured");
  EXPECT_EQ(RaiseAndTake(captured, journal), (Journal{"p.A1"}));
  EXPECT_EQ(RaiseAndTake(channel, journal), (Journal{"q.A1"}));

  channel.Clear();  // an empty channel raises nothing; the capture is unaffected
  EXPECT_EQ(channel.ListenerCount(), 0u);
  EXPECT_EQ(RaiseAndTake(channel, journal), Journal{});
  EXPECT_EQ(RaiseAndTake(captured, journal), (Journal{"p.A1"}));

  Channel<int> assigned;
  assigned = channel;  // assignment captures too, name included
  // Joined after the assignment, so assigned stays as empty as the channel was when it was copied.
  channel.Join<&Probe::OnB>(&q);
  EXPECT_EQ(assigned.Name(), "ChannelTest.Captured");
  EXPECT_EQ(RaiseAndTake(assigned, journal), Journal{});
}

class ChannelTraceTest : public ::testing::Test {
 protected:
  // The hook writes to the same journal as the listeners, which is what lets one comparison show
  // that the trace comes first.
  void SetUp() override {
    SetChannelTrace([this](std::string_view name, const json& args) {
      journal_.push_back("trace " + std::string(name) + " " + args.dump());
    });
  }
  // The hook holds this fixture's address, so it must be gone before the fixture is destroyed, or
  // a later raise of a named channel would write through a dead pointer.
  void TearDown() override { SetChannelTrace({}); }

  Journal journal_;
};

TEST_F(ChannelTraceTest, HookSeesNameAndArgumentsBeforeTheListeners) {
  Channel<int, bool, std::string, float, std::vector<int>, const char*> mixed("ChannelTest.Mixed");
  mixed.Join(this, [this](int, bool, std::string, float, std::vector<int>, const char*) {
    journal_.push_back("listener");
  });
  // The float is 0.5 because it is exact in binary; a value such as 0.1 would change its digits
  // when widened to double for the JSON.
  mixed.Raise(3, true, "x", 0.5f, {1, 2}, "c");

  const Asset level{"Level 12"};
  Channel<const Asset*> empty("ChannelTest.Empty");
  empty.Raise(&level);  // traced even with nobody listening: the driver prints every raise

  EXPECT_EQ(journal_, (Journal{R"(trace ChannelTest.Mixed [3,true,"x",0.5,[1,2],"c"])", "listener",
                               R"(trace ChannelTest.Empty ["Level 12"])"}));

  SetChannelTrace({});
  journal_.clear();
  mixed.Raise(1, false, "", 0, {}, "");
  EXPECT_EQ(journal_, (Journal{"listener"}));
}

TEST(ChannelRegistryTest, TracksNamedOriginalsOnly) {
  Journal journal;
  Probe p("p", journal);
  Channel<int> counted("ChannelTest.Counted");
  Channel<> silent("ChannelTest.Silent");
  counted.Join<&Probe::OnA>(&p);
  counted.Join<&Probe::OnB>(&p);

  {
    // A copy carries the name but takes no entry, and its end at the closing brace must not remove
    // the original's entry either.
    const Channel<int> capture = counted;
    Channel<int> duplicate("ChannelTest.Counted");  // a taken name does not steal the entry
    Channel<int> scoped("ChannelTest.Scoped");
    EXPECT_EQ(ChannelRegistry::All().at("ChannelTest.Counted"), &counted);
    EXPECT_EQ(ChannelRegistry::All().count("ChannelTest.Scoped"), 1u);
  }
  // A channel's entry goes with the channel, while the end of the duplicate leaves the entry to
  // the channel that took the name first.
  EXPECT_EQ(ChannelRegistry::All().count("ChannelTest.Scoped"), 0u);
  EXPECT_EQ(ChannelRegistry::All().at("ChannelTest.Counted"), &counted);

  auto counts = ChannelRegistry::ListenerCounts();
  EXPECT_EQ(counts.at("ChannelTest.Counted"), 2u);
  // A named channel is listed even when nobody has joined it, with a count of 0.
  EXPECT_EQ(counts.at("ChannelTest.Silent"), 0u);

  // Taken before ClearAll to show that clearing empties the registered channel and not a copy made
  // earlier, which still calls both members.
  const Channel<int> capture = counted;
  ChannelRegistry::ClearAll();
  counts = ChannelRegistry::ListenerCounts();
  EXPECT_EQ(counts.at("ChannelTest.Counted"), 0u);
  EXPECT_EQ(RaiseAndTake(capture, journal), (Journal{"p.A1", "p.B1"}));
}

struct ScriptCase {
  std::string channel;
  json args;
  bool ok;
  std::string expected;  // what the listener wrote, or the error text
};

TEST(ChannelRegistryTest, RaiseFromJsonConvertsPlainArgumentsOrSaysWhy) {
  Journal journal;
  Channel<int, bool, std::string, float> plain("ChannelTest.Plain");
  Channel<> bare("ChannelTest.Bare");
  Channel<unsigned char> small("ChannelTest.Small");
  Channel<const Asset*, int> content("ChannelTest.Content");
  plain.Join(&journal, [&journal](int i, bool b, std::string s, float f) {
    journal.push_back(std::to_string(i) + (b ? " yes " : " no ") + s + " " + std::to_string(f));
  });
  bare.Join(&journal, [&journal] { journal.push_back("bare"); });
  // std::to_string has no overload for unsigned char; the value is promoted to int, so 255 is
  // written as digits and not as a character.
  small.Join(&journal, [&journal](unsigned char c) { journal.push_back(std::to_string(c)); });
  content.Join(&journal, [&journal](const Asset*, int) { journal.push_back("content"); });

  // The rules in the table: a list or null may stand for no arguments, a whole number will do for
  // a float, and positions in messages count from 1. Nothing is bent to fit: 4.5 is not cut to 4
  // for an int, and 256 and -1 do not wrap into an unsigned char. An Asset pointer can be traced
  // but not made from JSON, so that channel is refused at its first argument.
  const std::vector<ScriptCase> cases = {
      {"ChannelTest.Plain", json::array({-4, true, "hi", 1}), true, "-4 yes hi 1.000000"},
      {"ChannelTest.Bare", json::array(), true, "bare"},
      {"ChannelTest.Bare", json(), true, "bare"},
      {"ChannelTest.Small", json::array({255}), true, "255"},
      {"ChannelTest.Small", json::array({256}), false, "ChannelTest.Small: argument 1 has the wrong kind of value (256)"},
      {"ChannelTest.Small", json::array({-1}), false, "ChannelTest.Small: argument 1 has the wrong kind of value (-1)"},
      {"ChannelTest.Plain", json::array({4.5, true, "hi", 1}), false,
       "ChannelTest.Plain: argument 1 has the wrong kind of value (4.5)"},
      {"ChannelTest.Plain", json::array({4, "yes", "hi", 1}), false,
       R"(ChannelTest.Plain: argument 2 has the wrong kind of value ("yes"))"},
      {"ChannelTest.Plain", json::array({4, true, 7, 1}), false,
       "ChannelTest.Plain: argument 3 has the wrong kind of value (7)"},
      {"ChannelTest.Plain", json::array({4, true}), false, "ChannelTest.Plain: takes 4 arguments, got 2"},
      {"ChannelTest.Plain", json{{"i", 4}}, false, "ChannelTest.Plain: arguments must be a list"},
      {"ChannelTest.Content", json::array({"Level 1", 2}), false,
       "ChannelTest.Content: argument 1 cannot be given from a script"},
      {"ChannelTest.Nowhere", json::array(), false, "ChannelTest.Nowhere: no such channel"},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.channel + " " + c.args.dump());
    // Emptied for each case, so a refused raise that still called a listener would show up below.
    journal.clear();
    std::string error;
    EXPECT_EQ(ChannelRegistry::RaiseFromJson(c.channel, c.args, error), c.ok);
    if (c.ok) {
      EXPECT_EQ(journal, Journal{c.expected});
      EXPECT_EQ(error, "");
    } else {
      EXPECT_EQ(journal, Journal{});  // a refused raise calls nobody
      EXPECT_EQ(error, c.expected);
    }
  }
}

// A listener with a life token, as components and scene objects have.
class Mortal {
 public:
  Mortal(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {}
  const LifeToken& life() const { return life_; }
  // Only the token goes; the object itself still stands. A call made to it by mistake would
  // therefore write to the journal and fail the test, not touch freed memory.
  void Die() { life_.reset(); }
  void OnA(int value) { journal_.push_back(name_ + ".A" + std::to_string(value)); }

 private:
  std::string name_;
  Journal& journal_;
  LifeToken life_ = std::make_shared<const bool>(true);
};

TEST(ChannelLifeTest, AListenerThatIsGoneIsNeverCalledNorCounted) {
  Journal journal;
  Channel<int> channel;
  Mortal mortal("mortal", journal), other("other", journal);
  channel.Join<&Mortal::OnA>(&mortal);
  channel.Join<&Mortal::OnA>(&other);
  // The copy holds its own entry for mortal, so the life check has to work at the time of the
  // raise and not only when the list is edited.
  const Channel<int> captured = channel;  // a capture taken while both lived
  mortal.Die();
  EXPECT_EQ(channel.ListenerCount(), 1u);
  EXPECT_EQ(RaiseAndTake(channel, journal), Journal{"other.A1"});
  EXPECT_EQ(RaiseAndTake(captured, journal), Journal{"other.A1"});
  // The dead entry leaves with the next change, so a newcomer at the same address is not it.
  Probe probe("p", journal);
  // Raised with 2 below, so these lines cannot be mistaken for those of the earlier raises.
  channel.Join<&Probe::OnA>(&probe);
  EXPECT_EQ(RaiseAndTake(channel, journal, 2), (Journal{"other.A2", "p.A2"}));
}

TEST(ChannelLifeTest, DuplicatesIgnoredCallsAListenerOncePerRaise) {
  Journal journal;
  Probe p("p", journal), q("q", journal);
  Channel<int> once(Duplicates::Ignored), twice(Duplicates::Allowed);
  // Both channels get the same four joins, so the difference in their results comes from the
  // duplicate rule alone.
  for (Channel<int>* channel : {&once, &twice}) {
    channel->Join<&Probe::OnA>(&p);
    channel->Join<&Probe::OnA>(&p);
    channel->Join<&Probe::OnB>(&p);  // another member of the same listener is another callback
    channel->Join<&Probe::OnA>(&q);
  }
  EXPECT_EQ(RaiseAndTake(once, journal), (Journal{"p.A1", "p.B1", "q.A1"}));
  EXPECT_EQ(RaiseAndTake(twice, journal), (Journal{"p.A1", "p.A1", "p.B1", "q.A1"}));
  // One leave is enough here, because the second join of OnA added no entry; p's OnB stays.
  once.Leave<&Probe::OnA>(&p);
  EXPECT_EQ(RaiseAndTake(once, journal), (Journal{"p.B1", "q.A1"}));
}

TEST(ChannelLifeTest, PlainFunctionsJoinAndLeaveByAddress) {
  // Static because the functions of a local class cannot use the automatic variables around it,
  // and a plain function has no owner to carry the journal.
  static Journal* heard = nullptr;
  Journal journal;
  heard = &journal;
  struct Plain {
    static void F(int v) { heard->push_back("F" + std::to_string(v)); }
    static void G(int v) { heard->push_back("G" + std::to_string(v)); }
  };
  Channel<int> channel(Duplicates::Ignored);
  channel.Join(&Plain::F);
  channel.Join(&Plain::F);
  channel.Join(&Plain::G);
  EXPECT_EQ(RaiseAndTake(channel, journal), (Journal{"F1", "G1"}));
  // F was joined twice but held once, so a single leave removes it and only G is left.
  channel.Leave(&Plain::F);
  EXPECT_EQ(RaiseAndTake(channel, journal), Journal{"G1"});
}

TEST(ChannelTraceTest2, AnUnnamedChannelIsNotTraced) {
  Journal traced;
  SetChannelTrace([&traced](std::string_view name, const json&) { traced.emplace_back(name); });
  Channel<int> unnamed;
  Channel<int> named("ChannelTest.Named");
  unnamed.Raise(1);
  named.Raise(2);
  // There is no fixture to do this here, and the hook refers to the local list traced.
  SetChannelTrace({});
  EXPECT_EQ(traced, Journal{"ChannelTest.Named"});
}

TEST(ChannelTraceTest2, ListsAndObjectsNest) {
  // Values written at the top level gather in an outer list, and each End closes the innermost
  // list or object still open. The keys go in as b, a and come out as a, b because nlohmann's json
  // keeps object keys sorted.
  TraceWriter out;
  out.Int(-1);
  out.BeginList();
  out.Unsigned(2);
  out.BeginObject();
  out.Key("b");
  out.Number(0.5);
  out.Key("a");
  out.Null();
  out.End();
  out.End();
  out.Text("t");
  out.Bool(true);
  EXPECT_EQ(out.Json().dump(), R"([-1,[2,{"a":null,"b":0.5}],"t",true])");
}

}  // namespace
}  // namespace engine

TEST(ChannelTraceValues, ScriptNumbersMustFitTheArgumentType) {
  float f = 0;
  // A float ends near 3.4e38, so 1e300 is refused and not turned into infinity. In the same way
  // 1e12 is a whole number but lies beyond a 32-bit int's 2147483647.
  EXPECT_FALSE(engine::FromTraceValue(nlohmann::json(1e300), f));
  EXPECT_TRUE(engine::FromTraceValue(nlohmann::json(0.25), f));
  EXPECT_EQ(f, 0.25f);
  int i = 0;
  EXPECT_FALSE(engine::FromTraceValue(nlohmann::json(1e12), i));
}
