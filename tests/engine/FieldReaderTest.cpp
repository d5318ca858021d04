/*
 * Checks how JSON text becomes a document and how typed, range-checked fields are then read out of
 * it. The parse tests hold ParseStrictJson and ParseJsonFast against nlohmann's own parser for
 * sound texts, and against an expected fault or an empty result for the rest. The field tests
 * parse their documents with nlohmann directly, so they do not depend on the two engine parsers.
 * Faults arrive as FieldError, which small helpers turn into strings that table rows can be
 * matched against.
 */
#include "engine/base/FieldReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::FieldError;
using engine::FieldReader;
using engine::ParseStrictJson;
using nlohmann::json;

// Gives the message of the FieldError, or an empty string when the text is accepted, so a wrongly
// accepted text shows up as a missing message. An exception of another type passes through and
// fails the calling test.
std::string ParseFault(std::string_view text) {
  try {
    ParseStrictJson(text, "f.json");
  } catch (const FieldError& e) {
    return e.what();
  }
  return "";
}

TEST(FieldReaderTest, StrictParseRefusesWhatJsonDoesNotAllow) {
  // Two texts hold a NUL byte and are built with an explicit length, since a plain literal would
  // end there. In {"a": [} the stray brace is byte 7; the unfinished {"a": 1 is seven bytes long,
  // so its byte 7 is one past the last.
  struct Case {
    std::string text;
    std::string fault;
  } cases[] = {
      {"\xEF\xBB\xBF{}", "f.json: starts with a byte-order mark"},
      {std::string("{}\0{}", 5), "f.json: a NUL byte at byte 2"},
      {std::string("{\"a\":\0 1}", 9), "a NUL byte at byte 5"},
      {"{} {}", "f.json: not valid JSON at byte 3"},  // offsets count from 0, as for the NUL byte
      {"{\"a\": [}", "not valid JSON at byte 7"},
      {"{\"a\": 1", "not valid JSON at byte 7"},  // the end of the text
      {"{\"a\": 1, \"a\": 2}", "the key 'a' appears twice"},
      {"{\"o\": {\"b\": 1, \"b\": 1}}", "the key 'b' appears twice"},
      {"[1, 2", "not valid JSON"},
      {"{\"n\": [1, 2e999]}", "f.json: a number too large to read at byte 10"},
  };
  // Looks for the fault anywhere in the message, so a row may leave out the origin or the wording
  // that follows.
  for (auto& c : cases) EXPECT_NE(ParseFault(c.text).find(c.fault), std::string::npos) << c.text << " -> " << ParseFault(c.text);
  // A document inside a larger file points into the file.
  try {
    // The third argument is where the text starts in the larger file: the second {} begins at byte
    // 3, so the fault names 20 + 3 = 23.
    ParseStrictJson("{} {}", "pack", 20);
    ADD_FAILURE() << "trailing document accepted";
  } catch (const FieldError& e) {
    EXPECT_NE(std::string(e.what()).find("at byte 23"), std::string::npos) << e.what();
  }
  // The same key in two different objects is fine, and so is a sound document.
  EXPECT_EQ(ParseStrictJson(R"({"a": {"k": 1}, "b": {"k": 2}})", "f.json")["b"]["k"], 2);
}

// Every value with its type as nlohmann's own parser tells them apart (a whole number from 0 up is
// unsigned, a negative one signed, one with a fraction or an exponent a double).
std::string Typed(const json& v) {
  // The letter before a number makes a type mismatch visible: nlohmann's == holds 64 and 64.0
  // equal, while here they become u64 and f64.0.
  switch (v.type()) {
    case json::value_t::object: {
      std::string out = "{";
      // json keeps members sorted by key, so the order of keys in the text does not affect the
      // result.
      for (auto& [k, x] : v.items()) out += k + ":" + Typed(x) + ",";
      return out + "}";
    }
    case json::value_t::array: {
      std::string out = "[";
      for (auto& x : v) out += Typed(x) + ",";
      return out + "]";
    }
    case json::value_t::number_unsigned: return "u" + v.dump();
    case json::value_t::number_integer: return "i" + v.dump();
    case json::value_t::number_float: return "f" + v.dump();
    default: return v.dump();
  }
}

TEST(FieldReaderTest, FastParseGivesTheLibrarysDocumentOrLeavesTheTextToTheStrictParse) {
  const std::string sound[] = {
      R"({"a": 1, "b": -2, "c": 64.0, "d": 6.4e1, "e": 1e-400, "f": 18446744073709551615, "g": -9223372036854775808})",
      R"({"t": "caf\u00e9 \ud83d\ude00 \"q\" \\ \/ \b\f\n\r\t", "u": "\u0000x", "n": null, "y": true, "z": false})",
      R"([[], {}, [[1, [2, [3]]]], {"k": {"k": {"k": []}}}, "é", 0.1, 2.5e+3, 1E2])",
      " \t\r\n{\"ws\" : [ 1 , 2 ] }\n ",
      "17",
      "\"only a text\"",
  };
  for (const std::string& text : sound) {
    auto fast = engine::ParseJsonFast(text, 256);
    // Must stop the test on an empty result, because the next line dereferences it.
    ASSERT_TRUE(fast.has_value()) << text;
    EXPECT_EQ(Typed(*fast), Typed(json::parse(text))) << text;
    EXPECT_EQ(Typed(ParseStrictJson(text, "f.json")), Typed(json::parse(text))) << text;
  }
  // Whatever the strict parse refuses, and the few sound texts the fast one does not take (a whole
  // number beyond 64 bits), are left to the strict parse.
  const std::string leftOut[] = {
      "\xEF\xBB\xBF{}",
      std::string("{\"a\": \"\0\"}", 10),
      "{} {}",
      "{\"a\": [}",
      "{\"a\": 1, \"a\": 2}",
      "{\"o\": {\"b\": 1, \"b\": 1}}",
      "[1, 2e999]",
      "[\"\x01\"]",
      "[\"\xff\"]",
      R"(["\ud800"])",
      "[01]",
      "[1.]",
      "[+1]",
      "{'a': 1}",
      "[1,]",
      "[NaN]",
      "",
      "  ",
      "[18446744073709551616]",
      "[-9223372036854775809]",
  };
  for (const std::string& text : leftOut) EXPECT_FALSE(engine::ParseJsonFast(text, 256).has_value()) << text;
  // 2 to the power of 64 is one past the largest unsigned value, so it is read as a double, which
  // holds it exactly.
  EXPECT_EQ(ParseStrictJson("[18446744073709551616]", "f.json")[0].get<double>(), 18446744073709551616.0);
  // Nesting up to the bound is taken, one level more is not.
  const std::string deep = std::string(4, '[') + std::string(4, ']');
  EXPECT_TRUE(engine::ParseJsonFast(deep, 4).has_value());
  EXPECT_FALSE(engine::ParseJsonFast(deep, 3).has_value());
  // Objects count towards the bound as arrays do: two objects and a list make three levels, one
  // over 2.
  EXPECT_FALSE(engine::ParseJsonFast("{\"a\": {\"b\": [1]}}", 2).has_value());
}

TEST(FieldReaderTest, ParseFaultsDoNotEchoLongInput) {
  std::string huge = "{\"n\": " + std::string(100000, '9') + "x}";
  std::string fault = ParseFault(huge);
  // An empty fault would pass the length check below, so it is ruled out first.
  ASSERT_NE(fault, "");
  EXPECT_LT(fault.size(), 300u) << fault.substr(0, 300);
}

TEST(FieldReaderTest, FieldsAreCheckedAgainstTheirTypeAndRange) {
  const json doc = json::parse(R"({"whole": 64, "wholeFloat": 64.0, "half": 1.5, "big": 1e39, "neg": -7,
                                   "flag": true, "name": "x", "list": [1, "two"], "vec": [0.5, 1]})");
  // Builds a new reader for each call, so no row sees what another has read. Finish is not called,
  // so fields left unread are no fault here.
  auto fault = [&](auto read) -> std::string {
    FieldReader r(doc, "g.json");
    try {
      read(r);
    } catch (const FieldError& e) {
      return e.what();
    }
    return "";
  };
  EXPECT_EQ(fault([](FieldReader& r) { EXPECT_EQ(r.Int("whole", 0, 100), 64); }), "");
  EXPECT_EQ(fault([](FieldReader& r) { EXPECT_EQ(r.Int("wholeFloat", 0, 100), 64); }), "");
  // The last element equals the upper bound, so the range includes its ends.
  EXPECT_EQ(fault([](FieldReader& r) { EXPECT_EQ(r.Numbers("vec", 2, 0, 1), (std::vector<double>{0.5, 1})); }), "");
  // Some rows repeat a read to check another part of its message. 1e39 fits a double but not a
  // float, hence its refusal by Float. A list of the wrong length is reported as 'list' itself, a
  // bad element as 'list[1]'.
  struct Case {
    std::function<void(FieldReader&)> read;
    std::string fault;
  } cases[] = {
      {[](FieldReader& r) { r.Int("half", 0, 100); }, "g.json: field 'half': must be a whole number from 0 to 100"},
      {[](FieldReader& r) { r.Int("neg", 0, 100); }, "field 'neg': must be a whole number from 0 to 100"},
      {[](FieldReader& r) { r.Int("name", 0, 100); }, "field 'name': must be a whole number"},
      {[](FieldReader& r) { r.Float("big"); }, "field 'big': must be a number from"},
      {[](FieldReader& r) { r.Float("big"); }, "1e+39 is out of range"},
      {[](FieldReader& r) { r.Int("neg", 0, 100); }, "from 0 to 100, not -7"},
      {[](FieldReader& r) { r.Numbers("list", 2, 0, 9); }, "field 'list[1]': must be a number from 0 to 9"},
      {[](FieldReader& r) { r.Numbers("list", 3, 0, 9); }, "field 'list': must be a list of 3 numbers from 0 to 9"},
      {[](FieldReader& r) { r.Bool("name"); }, "field 'name': must be true or false"},
      {[](FieldReader& r) { r.Text("flag"); }, "field 'flag': must be a text"},
      {[](FieldReader& r) { r.Text("absent"); }, "field 'absent': is missing"},
      {[](FieldReader& r) { r.Object("name"); }, "field 'name': must be an object"},
      {[](FieldReader& r) {
         r.List("list", [&](const json& v, const std::string& path) { FieldReader::WholeNumber(v, 0, 9, r.origin(), path); });
       },
       "field 'list[1]': must be a whole number from 0 to 9"},
  };
  for (auto& c : cases) EXPECT_NE(fault(c.read).find(c.fault), std::string::npos) << c.fault << " -> " << fault(c.read);
}

TEST(FieldReaderTest, FinishRefusesFieldsNeverRead) {
  const json doc = json::parse(R"({"text": "hi", "packs": [{"id": "a", "levels": [1]}, {"id": "b", "levles": [2]}]})");
  FieldReader r(doc, "g.json");
  r.Text("text");
  try {
    // The callback never calls Finish on its reader, yet the leftover key of the second pack is
    // still refused, under that pack's own path.
    r.Objects("packs", [](FieldReader& p, std::size_t) {
      p.Text("id");
      if (p.Has("levels")) p.List("levels", [](const json&, const std::string&) {});  // optional: absent in the second pack, so its misspelt key is left over
    });
    FAIL() << "the misspelt key passed";
  } catch (const FieldError& e) {
    EXPECT_STREQ(e.what(), "g.json: field 'packs[1]': unknown field 'levles'");
  }
  const json typo = json::parse(R"({"txet": "hi"})");
  FieldReader t(typo, "g.json");
  // A default hides the misspelt key at this point; only Finish brings it to light.
  EXPECT_EQ(t.Text("text", "default"), "default");
  EXPECT_THROW(t.Finish(), FieldError);
}

}  // namespace
