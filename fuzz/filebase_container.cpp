// Any file opens as a container or is refused and left as it was; an opened container gives the
// complement of the bytes between its magics, and a write at its end reads back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "filebase/FileBase.h"
#include "filebase_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzfile::ScratchGuard guard;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzzfile::WriteScratch(bytes);
  CFileBase f;
  const enErrorMessage r = f.OpenBaseFile(fuzzfile::ScratchPath());
  if (r != EM_SUCCESS) {
    if (r != EM_BAD_FORMAT || f.IsOpen() || fuzzfile::ReadScratch() != bytes) fuzzfile::Fail("refusal", r);
    return 0;
  }
  const int n = f.GetFileLength();
  if (n != static_cast<int>(size) - 32) fuzzfile::Fail("payload length", n);
  std::string payload(static_cast<std::size_t>(n), '\0');
  if (n > 0 && f.ReadBaseFile(payload.data(), 0, n) != EM_SUCCESS) fuzzfile::Fail("read", n);
  for (int i = 0; i < n; ++i)
    if (static_cast<unsigned char>(payload[static_cast<std::size_t>(i)]) != 255 - data[16 + i])
      fuzzfile::Fail("payload bytes", i);
  const char tail[3] = {'a', '\0', '\xFF'};
  const enErrorMessage w = f.WriteBaseFile(tail, n + 7, 3);
  if (w != EM_SUCCESS || f.GetFileLength() != n + 3) fuzzfile::Fail("write-back", w);
  char back[3];
  const enErrorMessage b = f.ReadBaseFile(back, n, 3);
  if (b != EM_SUCCESS || back[0] != 'a' || back[1] != '\0' || back[2] != '\xFF') fuzzfile::Fail("read-back", b);
  f.CloseBaseFile();
  CFileBase again;
  const enErrorMessage o = again.OpenBaseFile(fuzzfile::ScratchPath());
  if (o != EM_SUCCESS || again.GetFileLength() != n + 3) fuzzfile::Fail("reopen", o);
  return 0;
}
