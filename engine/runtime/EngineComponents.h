#pragma once
// The engine's own content components, registered with ComponentRegistry so that templates in
// content can use them: TimelinePlayer, Text, Image, CanvasGroup, SkinnedMeshRenderer. Safe to call
// more than once.
namespace engine {

void RegisterEngineComponents();

}  // namespace engine
