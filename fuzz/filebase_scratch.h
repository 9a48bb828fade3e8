#pragma once
// One scratch file per fuzzing process, on /dev/shm when there is one (no disk waits).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fuzzfile {

inline const std::string& ScratchPath() {
  static const std::string path = [] {
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    return (base / ("kvfuzz-" + std::to_string(getpid()) + ".db")).string();
  }();
  return path;
}

// Removes the scratch file when a run ends, so nothing is left behind when the fuzzer stops.
struct ScratchGuard {
  ~ScratchGuard() { unlink(ScratchPath().c_str()); }
};

inline void WriteScratch(const std::string& bytes) {
  std::ofstream out(ScratchPath(), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadScratch() {
  std::ifstream in(ScratchPath(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace fuzzfile
