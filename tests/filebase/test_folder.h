/*
 * Gives a test its own folder and builders for the bytes it feeds in. TempFolderTest creates the
 * folder in SetUp, keeps its path in dir and deletes it with its contents in TearDown. WriteRaw
 * and ReadRaw open in binary mode, so bytes pass unchanged, and Container puts a payload between
 * two copies of Magic.
 */
#pragma once
// A fresh folder per test, removed afterwards, and small helpers to read and write raw files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "filebase/ConverterInfo.h"

namespace fbtest {

// A drive on COM1, station 1, 9600 8N1.
inline tagConverterInfo SerialEntry(const std::string& name) {
  tagConverterInfo e;
  e.model = "ZQ45";
  e.version = "1.02";
  e.name = name;
  e.linkKind = 0;
  e.ip = -1;
  e.port = -1;
  e.oscPort = 0;
  e.comPort = 1;
  e.station = 1;
  e.baud = 9600;
  e.dataBits = 8;
  e.stopBits = 1;
  e.parity = 'N';
  return e;
}

inline std::string MakeTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kvfile-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  // mkdtemp replaces the X characters in place, so it needs a writable buffer that ends in a null
  // byte.
  buf.push_back('\0');
  const char* made = mkdtemp(buf.data());
  return made ? std::string(made) : std::string();
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
inline std::vector<unsigned char> ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteRaw(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<unsigned char> Magic() {
  const std::string m = "KELO_VANTIX_FILE";
  return std::vector<unsigned char>(m.begin(), m.end());
}

// The container bytes for a payload: magic, complemented payload, magic.
inline std::vector<unsigned char> Container(const std::vector<unsigned char>& payload) {
  std::vector<unsigned char> out = Magic();
  // Complementing twice restores the byte: 65 is stored as 190. An empty payload leaves only the
  // two magics, 32 bytes.
  for (unsigned char b : payload) out.push_back(static_cast<unsigned char>(255 - b));
  const auto m = Magic();
  out.insert(out.end(), m.begin(), m.end());
  return out;
}

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // tzset makes the C library take up the new TZ, so local times do not depend on the machine.
    setenv("TZ", "UTC", 1);
    tzset();
    dir = MakeTempFolder();
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string Path(const std::string& rel) const { return dir + "/" + rel; }

  std::string dir;
};

}  // namespace fbtest
