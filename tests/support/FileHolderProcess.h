#pragma once
// Another program holding an SQLite file: a child process that, on Hold(), opens the file, takes
// `BEGIN EXCLUSIVE` and writes a row of its own ('held-by', kind 0, its pid) inside that
// transaction, and on Release() commits and exits. Every wait on it is bounded.
//
// The child is forked when the holder is made, and only opens the file when told to. Make the
// holder before the test opens the file in this process: SQLite's per-process lock records must
// not be inherited by a child that then uses the same file.
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testing_support {

class FileHolderProcess {
 public:
  explicit FileHolderProcess(std::filesystem::path file) {
    int toChild[2], toParent[2];
    if (pipe(toChild) != 0 || pipe(toParent) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(toChild[1]);
      close(toParent[0]);
      _exit(Child(file, toChild[0], toParent[1]));
    }
    close(toChild[0]);
    close(toParent[1]);
    commands_ = toChild[1];
    replies_ = toParent[0];
  }
  ~FileHolderProcess() {
    if (pid_ <= 0) return;
    close(commands_);  // the child commits whatever it holds and exits on end of input
    if (!Reap(10000)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(replies_);
  }
  FileHolderProcess(const FileHolderProcess&) = delete;
  FileHolderProcess& operator=(const FileHolderProcess&) = delete;

  // True once the child holds the file's write lock.
  bool Hold() { return Ask('h') == 'H'; }
  // True once the child has committed its row and closed the file.
  bool Release() { return Ask('r') == 'R'; }

 private:
  static int Child(const std::filesystem::path& file, int commands, int replies) {
    sqlite3* db = nullptr;
    char c;
    while (read(commands, &c, 1) == 1) {
      char answer = 'E';
      if (c == 'h' && sqlite3_open(file.c_str(), &db) == SQLITE_OK) {
        std::string sql = "BEGIN EXCLUSIVE; INSERT OR REPLACE INTO prefs(key, kind, value) VALUES('held-by', 0, " +
                          std::to_string(getpid()) + ");";
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) answer = 'H';
      } else if (c == 'r' && db && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        sqlite3_close(db);
        db = nullptr;
        answer = 'R';
      }
      if (write(replies, &answer, 1) != 1) break;
    }
    if (db) {
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }
    return 0;
  }

  char Ask(char command) {
    if (pid_ <= 0 || write(commands_, &command, 1) != 1) return 0;
    pollfd p{replies_, POLLIN, 0};
    if (poll(&p, 1, 30000) != 1) return 0;  // a child that hangs fails the test instead of hanging it
    char answer = 0;
    return read(replies_, &answer, 1) == 1 ? answer : 0;
  }

  bool Reap(int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += 10) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return true;
      pollfd none{-1, 0, 0};
      poll(&none, 0, 10);
    }
    return false;
  }

  pid_t pid_ = -1;
  int commands_ = -1, replies_ = -1;
};

}  // namespace testing_support
