#pragma once
// GDPRNetworkInfo: the advertising partners the consent screen links to, from the text asset
// "GDPRNetworkInfo" (assets/GDPRNetworkInfo.json): a JSON array of objects
// {"name": text, "link": address}, one per partner, in the order the screen lists them.
//
// Reading is strict (engine/base/FieldReader.h): the document must be an array; every entry an
// object with exactly those two fields; "name" not empty; "link" an http:// or https:// address the
// app's address opener accepts (no spaces or control characters). A fault throws engine::FieldError
// naming the file, the entry ("[2].link") and what was wrong: the app reads the file at start
// (LoadAtStart), so a malformed list stops the start with that message instead of showing a
// screen with dead links.
//
// Entries() is the list the screen shows: the one loaded at start; without a start-up load (a
// test, a tool) the runtime's assets folder is read then, and a fault there is an ERROR line and an
// empty list. The loaded list is process-wide state, cleared with every runtime start.
#include <filesystem>
#include <string>
#include <vector>

namespace Tandem {

class GDPRNetworkInfo {
 public:
  struct Entry {
    std::string name;
    std::string link;
    bool operator==(const Entry&) const = default;
  };

  static constexpr const char* kFileName = "GDPRNetworkInfo.json";

  // Throws engine::FieldError for a missing, unreadable or malformed file.
  static std::vector<Entry> Load(const std::filesystem::path& file);
  // Loads assetsDir / kFileName as the list the screen shows; throws as Load does.
  static void LoadAtStart(const std::filesystem::path& assetsDir);
  static const std::vector<Entry>& Entries();
  static void ResetStatics();
};

}  // namespace Tandem
