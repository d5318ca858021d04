#pragma once
// The local level pack server for development: serves GET /34/<platform>/<packId> from
// packsDir/<packId> on 127.0.0.1, the path layout the game uses for remote packs (remote version 34;
// platform android, ios or windows). The pack id must be a plain file name ([A-Za-z0-9._-]+, not
// starting with '.'); anything else, and any file outside packsDir, is a 404.
//
// Blocks until SIGTERM or SIGINT, then stops cleanly and returns 0 (1 when it cannot listen).
// Port 0 picks a free port. The first line logged is "listening on http://127.0.0.1:PORT/", then
// one line per request. The signal handlers are installed for the duration of the call only.
#include <filesystem>
#include <ostream>

namespace tools {

int RunPackServer(const std::filesystem::path& packsDir, int port, std::ostream& log);

}  // namespace tools
