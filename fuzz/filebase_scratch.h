#pragma once
// One scratch folder per fuzzing process, made with mkdtemp on /dev/shm when there is one (no disk
// waits): the file a run writes, and the temporaries the library makes beside it, are then
// reachable by no other process, whatever its process id, and no other process's files are
// ever taken for its own.
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzzfile {

class ScratchFolder {
 public:
  ScratchFolder() {
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    std::string pattern = (base / "kvfuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::fprintf(stderr, "fuzz scratch: cannot make a folder under %s: %s\n", base.c_str(), std::strerror(errno));
      std::abort();
    }
    m_folder = pattern;
    m_file = m_folder + "/scratch.db";
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
  }
  const std::string& File() const { return m_file; }
  const std::string& Folder() const { return m_folder; }

 private:
  std::string m_folder;
  std::string m_file;
};

inline const ScratchFolder& Scratch() {
  static const ScratchFolder folder;
  return folder;
}

inline const std::string& ScratchPath() { return Scratch().File(); }

// Removes the scratch file when a run ends, so nothing is left behind when the fuzzer stops.
struct ScratchGuard {
  ~ScratchGuard() { unlink(ScratchPath().c_str()); }
};

inline void WriteScratch(const std::string& bytes) {
  std::ofstream out(ScratchPath(), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "fuzz scratch: cannot write %s\n", ScratchPath().c_str());
    std::abort();
  }
}

inline std::string ReadScratch() {
  std::ifstream in(ScratchPath(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A broken property: says which step broke, with the library's result and the last system
// error, so that a crash that does not reproduce still tells where it came from.
// The same line also goes into "failure.txt" of the scratch folder, which the abort leaves
// behind: in fork mode the job's own output is deleted with the job.
[[noreturn]] inline void Fail(const char* step, int result) {
  const int err = errno;
  char line[512];
  std::snprintf(line, sizeof line, "fuzz property broken at %s: result %d, errno %d (%s), scratch %s\n", step,
                result, err, std::strerror(err), ScratchPath().c_str());
  std::fputs(line, stderr);
  if (std::FILE* note = std::fopen((Scratch().Folder() + "/failure.txt").c_str(), "w")) {
    std::fputs(line, note);
    std::fclose(note);
  }
  std::abort();
}

}  // namespace fuzzfile
