#pragma once
// Which kind of event sink an Endpoint is; custom events are addressed to one kind.
namespace Tandem {

enum class EndpointType { Bigquery, DeltaDNA };

// The enumerator's name; "" for a value outside the enumeration.
inline const char* ToString(EndpointType type) {
  switch (type) {
    case EndpointType::Bigquery: return "Bigquery";
    case EndpointType::DeltaDNA: return "DeltaDNA";
  }
  return "";
}
inline const char* ToEnumName(EndpointType type) { return ToString(type); }

}  // namespace Tandem
