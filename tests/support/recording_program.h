// A stand-in settings program that records its arguments, one a line, to
// `dir`/args, and the reader that waits (up to 10 s) for them.
#ifndef TOVU_TESTS_SUPPORT_RECORDING_PROGRAM_H_
#define TOVU_TESTS_SUPPORT_RECORDING_PROGRAM_H_

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace tovu::testing {

// Writes an executable shell script into `dir` and later reads back the arguments it was run with.
// The two functions meet only in the file args, so a second recording in one directory needs the
// old file removed first.
inline std::filesystem::path recording_program(const std::filesystem::path& dir) {
  const std::filesystem::path program = dir / "settings";
  std::filesystem::create_directories(dir);
  // Arguments a and b give the lines a, b, end. The rename publishes args only once it is
  // complete.
  std::ofstream(program) << "#!/bin/sh\n{ for a in \"$@\"; do echo \"$a\"; done; echo end; } > \""
                         << (dir / "args.tmp").string() << "\" && mv \"" << (dir / "args.tmp").string() << "\" \""
                         << (dir / "args").string() << "\"\n";
  ::chmod(program.c_str(), 0700);
  return program;
}

inline std::vector<std::string> recorded(const std::filesystem::path& dir) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(dir / "args") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // After a timeout the open fails and the list is empty, while a run without arguments gives the
  // single line "end".
  std::ifstream in(dir / "args");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_RECORDING_PROGRAM_H_
