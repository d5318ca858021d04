#pragma once
// The skin components content may use in templates: AnimationSkinLoader on a hero model, its
// fields object paths of the template (docs/content-bundle.md). Registered beside
// RegisterContentComponents; idempotent.
void RegisterSkinContentComponents();
