// tovu-lsregister: the application discovery registry of this system.
//
//   tovu-lsregister -f PATH   register the application at PATH
//   tovu-lsregister -u PATH   unregister it
//
// Every request is appended, as "-f PATH" or "-u PATH", to the registry
// file $HOME/.local/state/tovu-lsregister/registry; a path is registered
// while its last successful request was -f. Unregistering a path that is
// not registered prints "failed to scan PATH: -10814" and exits 1.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3 || (std::string(argv[1]) != "-f" && std::string(argv[1]) != "-u")) {
    std::fprintf(stderr, "usage: tovu-lsregister -f|-u PATH\n");
    return 2;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    std::fprintf(stderr, "HOME is not set\n");
    return 2;
  }
  const std::string mode = argv[1];
  const std::string path = argv[2];
  const std::filesystem::path dir = std::filesystem::path(home) / ".local/state/tovu-lsregister";
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  const std::filesystem::path file = dir / "registry";
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
    std::fprintf(stderr, "cannot open the registry\n");
    return 2;
  }
  std::ifstream in(file);
  bool registered = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "-f " + path) registered = true;
    if (line == "-u " + path) registered = false;
  }
  const std::string record = mode + " " + path + "\n";
  if (::write(fd, record.data(), record.size()) != static_cast<ssize_t>(record.size())) return 2;
  if (mode == "-u" && !registered) {
    // The request is recorded, but it does not change the registry.
    std::printf("failed to scan %s: -10814\n", path.c_str());
    return 1;
  }
  return 0;
}
