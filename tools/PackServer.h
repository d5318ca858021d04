#pragma once
// The local level pack server for development: serves GET /34/<platform>/<packId> from
// packsDir/<packId> on 127.0.0.1, the path layout the game uses for remote packs (remote version 34;
// platform android, ios or windows). The pack id must be a plain file name ([A-Za-z0-9._-]+, not
// starting with '.'); anything else, and any file outside packsDir, is a 404 with a short text body.
// A single byte range is served as 206; a range past the end is a 416 with "Content-Range: bytes */N";
// a Range header that is not one well-formed byte range is ignored (the whole pack, 200).
//
// Slow or silent clients cannot hold it up: each request must arrive whole within a few seconds and
// waits for that without taking a worker (see BoundedHttpServer).
//
// Blocks until SIGTERM or SIGINT, then stops within a moment, even with clients still sending, and
// returns 0. Returns 1 at once, with one line on `errors`, when packsDir is no folder or the port
// cannot be listened on. Port 0 picks a free port. The first line logged is
// "listening on http://127.0.0.1:PORT/", then one line per request (control bytes, blanks and
// backslashes in the path written as \xHH, so a path cannot forge a line), then "stopped". The
// signal handlers are installed for the duration of the call only.
#include <filesystem>
#include <iostream>
#include <ostream>

namespace tools {

int RunPackServer(const std::filesystem::path& packsDir, int port, std::ostream& log,
                  std::ostream& errors = std::cerr);

}  // namespace tools
