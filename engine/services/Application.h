#pragma once
// Application facts: product, version, folders, build flavour.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/services/UrlOpener.h"  // the app opens addresses through it

namespace engine {

struct AppInfo {
  std::string productName = "Tobin";
  std::string version = "0.1.0";
  std::string identifier = "com.tobin.game";
  bool isDevelopmentBuild = false;
  std::filesystem::path streamingAssetsPath;  // the built-in files (the app's assets/)
  std::filesystem::path persistentDataPath;   // --data-dir, or DefaultDataDir()
};

// $XDG_DATA_HOME/tobin, or ~/.local/share/tobin when that is unset, empty or relative.
std::filesystem::path DefaultDataDir();



}  // namespace engine
