#pragma once
// The skins' source models: a content bundle among the app's built-in files (SkinCatalogue's
// modelsFile) that holds, for each skin of the catalogue, a template of a whole figure (its own
// rig, whose bone names may carry a prefix, and its part meshes) and the meshes it shows. The
// game takes a skin's five parts from it (the hero's parts take mesh and bone binding from them),
// and shows ready-made copies as previews. The game and the content tool check it with this code.
//
// A model's parts are found by name as the hero's are (AnimationSkinLoader::FindPartMeshes). The
// check refuses, per skin of the catalogue: a model the file lacks; a model with no part mesh; a
// part with no mesh, no root bone, an empty bone slot, or more or fewer bones than its mesh
// weights. Given a hero model (an instance root carrying AnimationSkinLoader with its targets set),
// it also binds each part but the shoes (which the hero never takes) to the hero and refuses a
// part the hero has no target for and a bone that matches none of the hero's bones.
//
// The file also holds each skin's picture, the one its shop button shows: a sprite named after
// the model (PictureName: "Skin 2" has "Skin 2 picture") carrying its PNG bytes. CheckPictures
// refuses, per skin of the catalogue, a picture the file lacks or one without PNG bytes.
#include <string>
#include <vector>

#include "engine/assets/ContentBundle.h"

struct SkinModelFault {
  std::string asset;  // the model's name ("hero" for a fault of the hero)
  std::string field;  // the path inside the model's template ("children[4].components[0].fields.bones[2]"), or "-"
  std::string what;
};

class SkinModels {
 public:
  static std::vector<SkinModelFault> Check(const engine::ContentBundle& models, const std::vector<std::string>& skins,
                                           const engine::ObjectTemplate* hero = nullptr,
                                           const engine::ContentBundle::MeshLookup& heroMeshes = {});
  static std::vector<SkinModelFault> CheckPictures(const engine::ContentBundle& models, const std::vector<std::string>& skins);
  static std::string PictureName(const std::string& model) { return model + " picture"; }
  // Where an object stands in the JSON form of the template it was made from: "children[4]"
  // below the root `root` ("" for the root itself).
  static std::string TemplatePath(const engine::GameObject& object, const engine::GameObject& root);
};
