/*
 * Turns a parameter value into JSON and into the name of its kind. Both go through std::visit on
 * the value's variant, with one visitor overload per alternative, so a kind added to
 * ParamValue::Storage needs an overload in both visitors.
 */
#include "sdk/analytics/ParamValue.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <system_error>

namespace Tandem {

namespace {

using Json = nlohmann::ordered_json;

// A float widened to double shows its binary error (0.1f -> 0.10000000149011612); going through
// the float's shortest round-trip text keeps the value the caller wrote.
Json FloatToJson(float v) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  // The shortest text of a float is far below 32 characters, so this plain widening is only a
  // guard. For 0.1f the text is "0.1", which is read back below as the double nearest to 0.1.
  if (ec != std::errc()) return Json(static_cast<double>(v));
  double widened = 0;
  auto parsed = std::from_chars(text, end, widened);
  return Json(parsed.ec == std::errc() ? widened : static_cast<double>(v));
}

Json DecimalToJson(const Decimal& v) {
  // With exceptions off, malformed text gives a discarded value instead of a throw. The is_number
  // test rejects that and also valid JSON of another kind: "true" parses as a boolean and is
  // therefore written as the string "true".
  Json number = Json::parse(v.digits, nullptr, /*allow_exceptions=*/false);
  return number.is_number() ? number : Json(v.digits);
}

struct ToJsonVisitor {
  Json operator()(std::int32_t v) const { return Json(v); }
  Json operator()(std::int64_t v) const { return Json(v); }
  Json operator()(float v) const { return FloatToJson(v); }
  Json operator()(double v) const { return Json(v); }
  Json operator()(const Decimal& v) const { return DecimalToJson(v); }
  Json operator()(bool v) const { return Json(v); }
  Json operator()(const std::string& v) const { return Json(v); }
  Json operator()(const EnumValue& v) const { return Json(v.name); }
  // A default-constructed Json is null.
  Json operator()(std::monostate) const { return Json(); }
  Json operator()(const UnsupportedValue& v) const { return Json("<unsupported " + v.typeName + ">"); }
};

struct TypeNameVisitor {
  std::string operator()(std::int32_t) const { return "Int32"; }
  std::string operator()(std::int64_t) const { return "Int64"; }
  std::string operator()(float) const { return "Single"; }
  std::string operator()(double) const { return "Double"; }
  std::string operator()(const Decimal&) const { return "Decimal"; }
  std::string operator()(bool) const { return "Boolean"; }
  std::string operator()(const std::string&) const { return "String"; }
  std::string operator()(const EnumValue&) const { return "Enum"; }
  std::string operator()(std::monostate) const { return "null"; }
  std::string operator()(const UnsupportedValue& v) const { return v.typeName; }
};

}  // namespace

nlohmann::ordered_json ToJson(const ParamValue& value) { return std::visit(ToJsonVisitor{}, value.storage()); }

std::string ParamValue::TypeName() const { return std::visit(TypeNameVisitor{}, value_); }

}  // namespace Tandem
