#include "engine/base/JsonView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/base/FieldReader.h"

namespace {

using engine::FieldError;
using engine::FieldReader;
using engine::JsonDocument;
using engine::JsonValue;
using engine::JsonView;
using nlohmann::json;

// Every value with its type as nlohmann's own parser tells them apart, asked of the view itself.
std::string Typed(JsonView v) {
  if (v.is_object()) {
    // In key order, as a tree lists its members.
    std::map<std::string, std::string> members;
    v.ForEachMember([&](std::string_view key, const void*, JsonView value) { members[std::string(key)] = Typed(value); });
    std::string out = "{";
    for (auto& [k, x] : members) out += k + ":" + x + ",";
    return out + "}";
  }
  if (v.is_array()) {
    std::string out = "[";
    v.ForEachItem([&](JsonView item) { out += Typed(item) + ","; });
    return out + "]";
  }
  if (v.is_string()) return json(std::string(v.String())).dump();
  if (v.is_boolean()) return v.Bool() ? "true" : "false";
  if (v.is_null()) return "null";
  if (v.is_number_unsigned()) return "u" + std::to_string(v.Unsigned());
  if (v.is_number_integer()) return "i" + std::to_string(v.Signed());
  return "f" + json(v.Double()).dump();
}

TEST(JsonViewTest, ADocumentReadsAsTheTreeOfTheSameText) {
  const std::string texts[] = {
      R"({"a": 1, "b": -2, "c": 64.0, "d": 6.4e1, "e": 1e-400, "f": 18446744073709551615, "g": -9223372036854775808, "h": 0})",
      R"({"t": "caf\u00e9 \ud83d\ude00 \"q\" \\ \/ \b\f\n\r\t", "u": "\u0000x", "n": null, "y": true, "z": false, "": ""})",
      R"([[], {}, [[1, [2, [3]]]], {"k": {"k": {"k": []}}}, "é", 0.1, 2.5e+3, 1E2])",
      R"({"z": 1, "a": 2, "m": {"y": [1, 2, {"b": null}], "c": "x"}})",
      "17",
      "\"only a text\"",
  };
  for (const std::string& text : texts) {
    const auto doc = JsonDocument::Parse(text, 256);
    ASSERT_TRUE(doc) << text;
    const json tree = json::parse(text);
    EXPECT_EQ(Typed(doc->root()), Typed(JsonView(tree))) << text;
    EXPECT_EQ(doc->root().Tree(), tree) << text;
    EXPECT_EQ(doc->root().json(), tree) << text;
    EXPECT_EQ(doc->root().size(), tree.size()) << text;
  }
  // Items by index, members by key, a text with a NUL inside it.
  const auto doc = JsonDocument::Parse(R"({"list": [10, [1, 2], "x", 3.5], "nul": "a\u0000b", "first": 1})", 256);
  ASSERT_TRUE(doc);
  const JsonView list = *doc->root().Find("list");
  EXPECT_EQ(list[0].Unsigned(), 10u);
  EXPECT_EQ(list[1].size(), 2u);
  EXPECT_EQ(list[2].String(), "x");
  EXPECT_EQ(list[3].Double(), 3.5);
  EXPECT_EQ(doc->root().Find("nul")->String(), std::string_view("a\0b", 3));
  EXPECT_FALSE(doc->root().Find("firs"));
  // One member has one identity, whoever asks.
  const void* a = nullptr;
  const void* b = nullptr;
  doc->root().Find("first", &a);
  doc->root().Find("first", &b);
  const void* other = nullptr;
  doc->root().Find("list", &other);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, other);
}

TEST(JsonViewTest, ParseLeavesOutWhatTheStrictReadingRefuses) {
  // Keys twice in one object: among a few members, among many (compared sorted), and keys that share
  // their first eight bytes and their length but not the rest (which are different keys).
  std::string many = "{";
  for (int i = 0; i < 30; ++i) many += "\"key" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
  const std::string manyTwice = many + "\"key17\": 0}";
  many += "\"last\": 0}";
  EXPECT_FALSE(JsonDocument::Parse(R"({"a": 1, "a": 2})", 256));
  EXPECT_FALSE(JsonDocument::Parse(R"({"o": {"b": 1, "c": {"b": 2}, "b": 1}})", 256));
  EXPECT_FALSE(JsonDocument::Parse(R"([{"position_a": 1, "position_a": [2]}])", 256));
  EXPECT_FALSE(JsonDocument::Parse(manyTwice, 256));
  EXPECT_TRUE(JsonDocument::Parse(many, 256));
  EXPECT_TRUE(JsonDocument::Parse(R"({"position_a": 1, "position_b": 2, "pos": 3, "po": 4})", 256));
  EXPECT_TRUE(JsonDocument::Parse(R"({"k": {"k": 1}, "j": {"k": 2}, "i": [{"k": 3}, {"k": 4}]})", 256));
  // Nesting up to the bound is taken, one level more is not.
  const std::string deep = "{\"a\": " + std::string(3, '[') + std::string(3, ']') + "}";
  EXPECT_TRUE(JsonDocument::Parse(deep, 4));
  EXPECT_FALSE(JsonDocument::Parse(deep, 3));
  // What is not plain JSON at all.
  for (const std::string& text : {std::string("\xEF\xBB\xBF{}"), std::string("{\"a\": \"\0\"}", 10), std::string("{} {}"),
                                 std::string("[18446744073709551616]"), std::string("[1e999]"), std::string("")})
    EXPECT_FALSE(JsonDocument::Parse(text, 256)) << text;
}

TEST(JsonViewTest, TextReadInPlaceIgnoresTheBytesAfterIt) {
  // The parser may read past the text when told the bytes are there: whatever they hold, the
  // document is the text's alone.
  for (const std::string& tail : {std::string(80, '['), std::string(80, '"'), std::string(80, '\0'), std::string(80, '9')}) {
    const std::string text = R"({"a": [1, 2.5, "x"], "b": 17})";
    const std::string buffer = text + tail;
    const auto doc = JsonDocument::Parse(std::string_view(buffer).substr(0, text.size()), 256, tail.size());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->root().Tree(), json::parse(text));
    // A text cut short is still refused, whatever follows it.
    EXPECT_FALSE(JsonDocument::Parse(std::string_view(buffer).substr(0, text.size() - 1), 256, tail.size() + 1));
  }
}

TEST(JsonViewTest, AValueKeepsItsDocument) {
  JsonValue kept;
  {
    auto doc = JsonDocument::Parse(R"({"fields": {"timeline": {"duration": 2.5}, "name": "Hero"}})", 256);
    ASSERT_TRUE(doc);
    kept = JsonValue::Of(*doc->root().Find("fields"));
  }
  // The document is gone but for the value's share of it.
  ASSERT_TRUE(kept.is_object());
  EXPECT_EQ(kept.view().Find("name")->String(), "Hero");
  EXPECT_EQ(kept.at("timeline").at("duration"), 2.5);
  // A tree's value is a copy of its own.
  JsonValue tree;
  {
    const json source = {{"a", 1}};
    tree = JsonValue::Of(source);
  }
  EXPECT_EQ(tree.json(), (json{{"a", 1}}));
}

// The same reads of the same text, through a tree and through a document, give the same values and
// the same refusals, word for word.
TEST(JsonViewTest, FieldReaderAnswersAlikeForATreeAndADocument) {
  std::string wide = R"({"packs": [{"id": "a", "levels": [1]}, {"levles": [2], "id": "b"}], "zeta": 1, "alpha": 2, "wide": {)";
  for (int i = 0; i < 20; ++i) wide += "\"f" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
  wide += R"("zz": 0, "bb": 0}, "whole": 64, "wholeFloat": 64.0, "half": 1.5, "big": 1e39, "neg": -7, "flag": true,
             "name": "x", "list": [1, "two"], "vec": [0.5, 1], "none": null, "obj": {"k": [1, 2]}})";
  const json tree = json::parse(wide);
  const auto doc = JsonDocument::Parse(wide, 256);
  ASSERT_TRUE(doc);
  using Read = std::function<std::string(FieldReader&)>;
  auto readWide = [](FieldReader& r, bool whole) {
    FieldReader w = r.Object("wide");
    for (int i = 0; i < 20; ++i) w.Int("f" + std::to_string(i), 0, 100);
    if (whole) w.Int("bb", 0, 0);
    w.Int("zz", 0, 0);
    w.Finish();
    return std::string("finished");
  };
  const Read reads[] = {
      [](FieldReader& r) { return std::to_string(r.Int("whole", 0, 100)) + std::to_string(r.Int("wholeFloat", 0, 100)); },
      [](FieldReader& r) { return std::to_string(r.Int("half", 0, 100)); },
      [](FieldReader& r) { return std::to_string(r.Int("neg", 0, 100)); },
      [](FieldReader& r) { return std::to_string(r.Int("neg", -10, 0)); },
      [](FieldReader& r) { return std::to_string(r.Float("big")); },
      [](FieldReader& r) { return std::to_string(r.Number("absent", 3, 0, 9)) + std::to_string(r.Has("none")); },
      [](FieldReader& r) { return std::to_string(r.Numbers<2>("vec", 0, 1)[1]); },
      [](FieldReader& r) { return std::to_string(r.Numbers<2>("list", 0, 9)[1]); },
      [](FieldReader& r) { return std::to_string(r.Numbers("vec", 3, 0, 1).size()); },
      [](FieldReader& r) { return std::to_string(r.Bool("name")); },
      [](FieldReader& r) { return r.Text("name") + r.Text("absent", "default"); },
      [](FieldReader& r) { return r.Text("flag"); },
      [](FieldReader& r) { return r.Object("name").path(); },
      [](FieldReader& r) {
        std::string seen;
        r.Object("obj").List("k", [&](JsonView v, const std::string& path) { seen += path + "=" + std::to_string(v.Unsigned()); });
        return seen;
      },
      [](FieldReader& r) {
        std::string seen;
        r.Objects("packs", [&](FieldReader& p, std::size_t i) {
          seen += std::to_string(i) + p.Text("id") + p.path();
          if (p.Has("levels")) p.List("levels", [](JsonView, const std::string&) {});
        });
        return seen;
      },
      [](FieldReader& r) {
        // Several fields never read: the one named is the first in key order, in either form.
        r.Text("name");
        r.Finish();
        return std::string("finished");
      },
      // An object of more members than a reader lists, read whole and read but for one field.
      [&](FieldReader& r) { return readWide(r, true); },
      [&](FieldReader& r) { return readWide(r, false); },
  };
  auto run = [](JsonView root, const Read& read) -> std::string {
    try {
      FieldReader r(root, "g.json");
      return read(r);
    } catch (const FieldError& e) {
      return std::string("fault: ") + e.what();
    }
  };
  int faults = 0;
  for (const Read& read : reads) {
    const std::string fromTree = run(tree, read), fromDocument = run(doc->root(), read);
    EXPECT_EQ(fromDocument, fromTree);
    faults += fromTree.rfind("fault: ", 0) == 0;
  }
  EXPECT_EQ(run(doc->root(), reads[15]), "fault: g.json: unknown field 'alpha'");
  EXPECT_EQ(run(doc->root(), reads[16]), "finished");
  EXPECT_EQ(run(doc->root(), reads[17]), "fault: g.json: field 'wide': unknown field 'bb'");
  EXPECT_EQ(run(doc->root(), reads[14]), "fault: g.json: field 'packs[1]': unknown field 'levles'");
  EXPECT_GE(faults, 9);  // the table checks refusals, not only values
}

}  // namespace
