/*
 * Opens the address held at tap time, so `url` may be set after creation.
 */
#include "sdk/consent/OpenHyperlinks.h"

#include "engine/runtime/Runtime.h"

namespace Tandem {

void OpenHyperlinks::Click() { runtime().urls.Open(url); }

}  // namespace Tandem
