/*
 * Shows or hides a look by switching its whole scene object.
 */
#include "home/MetaMapObject.h"

#include "engine/scene/GameObject.h"

void MetaMapObject::EnableMapObject() { gameObject().SetActive(true); }

void MetaMapObject::DisableMapObject() { gameObject().SetActive(false); }
