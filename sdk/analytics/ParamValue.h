#pragma once
// ParamValue: one event parameter value. The accepted kinds are the ones the endpoints know how
// to write: 32- and 64-bit integers, float, double, decimal, boolean, text and an enumeration value
// (which travels by its enumerator name). Two more kinds exist for values that come from untyped
// sources (a JSON document, a script): a missing value (null) and a value of a kind no endpoint
// writes (a list, an object), which keeps only its type's name. Endpoints skip both with an error
// line and still send the event.
//
// Construction is implicit from each kind so that call sites read like a dictionary literal:
//   params.Set("coins", 5);            // int32
//   params.Set("install", int64_t{…}); // int64
//   params.Set("ad_type", AdType::REWARDED);  // EnumValue{"REWARDED"}
// A string literal becomes text, never bool. Other integer types (unsigned, long long) do not
// convert, on purpose: the endpoints have no wire form for them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

#include <nlohmann/json_fwd.hpp>

namespace Tandem {

// A decimal number kept as its text (for example "-12.50"). Text rather than long double because
// a decimal is meant to be exact: money-like values must reach the wire with the digits the caller
// gave, without a trip through binary floating point. The text is the caller's responsibility;
// ToJson writes text that is not a number as a JSON string.
struct Decimal {
  std::string digits;
  bool operator==(const Decimal&) const = default;
};

// A value of a kind that has no wire form, by the name of its type ("list").
struct UnsupportedValue {
  std::string typeName;
  bool operator==(const UnsupportedValue&) const = default;
};

// An enumeration value, by enumerator name.
struct EnumValue {
  std::string name;
  bool operator==(const EnumValue&) const = default;
};

// The name of an enumerator, through a `ToEnumName(E)` function declared next to the enumeration
// (found by argument-dependent lookup) and returning something a std::string can be built from.
template <class E>
  requires std::is_enum_v<E>
EnumValue EnumName(E value) {
  return EnumValue{std::string(ToEnumName(value))};
}

class ParamValue {
 public:
  using Storage = std::variant<std::int32_t, std::int64_t, float, double, Decimal, bool, std::string, EnumValue,
                               std::monostate, UnsupportedValue>;

  ParamValue() = default;  // int32 0; lets containers default-construct
  ParamValue(std::int32_t v) : value_(v) {}
  ParamValue(std::int64_t v) : value_(v) {}
  ParamValue(float v) : value_(v) {}
  ParamValue(double v) : value_(v) {}
  ParamValue(Decimal v) : value_(std::move(v)) {}
  ParamValue(bool v) : value_(v) {}
  ParamValue(std::string v) : value_(std::move(v)) {}
  ParamValue(const char* v) : value_(std::string(v)) {}
  ParamValue(EnumValue v) : value_(std::move(v)) {}
  ParamValue(std::nullptr_t) : value_(std::monostate{}) {}  // a missing value
  ParamValue(UnsupportedValue v) : value_(std::move(v)) {}
  template <class E>
    requires std::is_enum_v<E>
  ParamValue(E v) : value_(EnumName(v)) {}

  const Storage& storage() const { return value_; }
  // The value when it holds kind T, else nullptr.
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&value_);
  }
  template <class T>
  bool holds() const {
    return std::holds_alternative<T>(value_);
  }

  bool IsMissing() const { return holds<std::monostate>(); }
  // The name of the value's kind as error lines give it: "Int32", "Int64", "Single", "Double",
  // "Decimal", "Boolean", "String", the enumeration's "Enum", "null", or an unsupported type's name.
  std::string TypeName() const;

  // Same kind and same value (an int32 5 differs from an int64 5).
  bool operator==(const ParamValue&) const = default;

 private:
  Storage value_;
};

// Integers as JSON integers, float and double as numbers (a float by its shortest decimal form,
// so 0.1f is written 0.1), decimal as a number when its text is one, bool as true/false, text as
// a string, an enumeration value as its name; a missing value as null and an unsupported one as
// the text "<unsupported TYPE>" (for traces: endpoints leave both out).
nlohmann::ordered_json ToJson(const ParamValue& value);

}  // namespace Tandem
