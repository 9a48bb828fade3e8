// Writes a project whose drives point at simulated drives, for the demonstration script.
//   kv-demo-project <folder> <name> <drive>...
// where each drive is
//   serial:<name>:<model>:<com>:<station>:<baud>:<parity n|e|o>
//   udp:<name>:<model>:<ipv4>:<port>:<oscilloscope port>
#include "filebase/ProjectAllFile.h"
#include "platform/udp.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An empty field in the middle is kept, but one at the end is dropped: "a::b" gives three parts
// and "a:" one. A name with a colon in it would change the count that ParseDrive checks.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ':')) parts.push_back(part);
  return parts;
}

// Accepts a whole number from lo to hi, both included, and writes *out on success only. Comparing
// `used` with the length refuses trailing text such as "9600x"; stoi throws on empty or too large
// input, and the catch turns that into false.
bool ParseInt(const std::string& text, int lo, int hi, std::int32_t* out) {
  try {
    std::size_t used = 0;
    int v = std::stoi(text, &used);
    if (used != text.size() || v < lo || v > hi) return false;
    *out = v;
    return true;
  } catch (...) {
    return false;
  }
}

// The first word and the number of fields together choose the form. On false the entry may be
// partly filled, so the caller must drop it.
bool ParseDrive(const std::string& text, tagConverterInfo* e) {
  std::vector<std::string> f = Split(text);
  if (f.size() == 7 && f[0] == "serial") {
    e->name = f[1];
    e->model = f[2];
    e->linkKind = 0;
    e->dataBits = 8;
    e->stopBits = 1;
    // A parity field that is not exactly one character becomes '?', which the check in the return
    // below refuses.
    e->parity = f[6].size() == 1 ? f[6][0] : '?';
    return ParseInt(f[3], 1, 255, &e->comPort) && ParseInt(f[4], 1, 247, &e->station) &&
           ParseInt(f[5], 1200, 115200, &e->baud) && (e->parity == 'n' || e->parity == 'e' || e->parity == 'o');
  }
  if (f.size() == 6 && f[0] == "udp") {
    e->name = f[1];
    e->model = f[2];
    e->linkKind = 1;
    std::uint32_t ip = 0;
    if (!platform::ParseIPv4(f[3], &ip)) return false;
    // The same 32 bits go into a signed field, so an address with its top bit set is stored as a
    // negative number.
    e->ip = static_cast<std::int32_t>(ip);
    return ParseInt(f[4], 1, 65535, &e->port) && ParseInt(f[5], 1, 65535, &e->oscPort);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // At least one drive is required, which is what makes drives.front() below valid.
  if (argc < 4) {
    std::fprintf(stderr, "usage: kv-demo-project <folder> <name> <drive>...\n"
                         "  drive: serial:<name>:<model>:<com>:<station>:<baud>:<parity n|e|o>\n"
                         "         udp:<name>:<model>:<ipv4>:<port>:<oscilloscope port>\n");
    return 2;
  }
  std::vector<tagConverterInfo> drives;
  // All drives are parsed before anything is written to disk, so a mistake in the last one leaves
  // no half-made project behind.
  for (int i = 3; i < argc; ++i) {
    tagConverterInfo e;
    if (!ParseDrive(argv[i], &e)) {
      std::fprintf(stderr, "kv-demo-project: cannot read the drive '%s'\n", argv[i]);
      return 2;
    }
    drives.push_back(e);
  }
  std::error_code ec;
  // A folder that already exists is no error here, and the error_code form reports a failure
  // without throwing.
  std::filesystem::create_directories(argv[1], ec);
  CProjectAllFile project;
  enErrorMessage r = project.CreateProject(argv[1], argv[2], &drives.front());
  if (r != EM_SUCCESS) {
    std::fprintf(stderr, "kv-demo-project: cannot create the project %s in %s (result %d)\n", argv[2], argv[1],
                 static_cast<int>(r));
    return 1;
  }
  for (const tagConverterInfo& e : drives) {
    r = project.AddConverter(&e);
    if (r != EM_SUCCESS) {
      std::fprintf(stderr, "kv-demo-project: cannot add the drive %s (result %d)\n", e.name.c_str(),
                   static_cast<int>(r));
      return 1;
    }
  }
  std::string path = project.GetProjectFilePath();
  // The result of closing decides whether the project counts as saved, so the path is not printed
  // before this succeeds.
  if (!project.CloseProject()) {
    std::fprintf(stderr, "kv-demo-project: cannot save the project\n");
    return 1;
  }
  // Standard output carries the path alone and the messages go to standard error, so a script can
  // take the output as the path when the exit status is 0.
  std::printf("%s\n", path.c_str());
  return 0;
}
