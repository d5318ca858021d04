/*
 * Keeps one look of the object shown at a time and finds the look that follows a given one.
 */
#include "home/MetaMapObjectParent.h"

void MetaMapObjectParent::EnableObject(int index) {
  currentMapObjectIndex = index;
  for (std::size_t i = 0; i < metaMapObjects.size(); ++i) {
    MetaMapObject* look = metaMapObjects[i].get();
    if (!look) continue;
    if (static_cast<int>(i) == index)
      look->EnableMapObject();
    else
      look->DisableMapObject();
  }
}

MetaMapObject* MetaMapObjectParent::GetNextObjectPrice(int index) const {
  // Below -1 reads as nothing built, like -1 itself.
  const long long next = index < -1 ? 0 : static_cast<long long>(index) + 1;
  // With three looks, index 1 gives look 2, while index 2 gives 3 and so null.
  if (next >= static_cast<long long>(metaMapObjects.size())) return nullptr;
  return metaMapObjects[static_cast<std::size_t>(next)].get();
}
