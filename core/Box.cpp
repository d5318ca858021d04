/*
 * Restarts or hides the box by switching its game object's active state.
 */
#include "core/Box.h"

#include "engine/scene/GameObject.h"

void Box::PlayBoxOpeningAnimation() {
  gameObject().SetActive(false);
  gameObject().SetActive(true);
}

void Box::DisableBox() { gameObject().SetActive(false); }
