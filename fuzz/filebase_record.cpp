// Any payload, with or without its trailing magic (a torn append), gives a list of records or a
// clear refusal; the records read encode back to the bytes they came from.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "filebase/DataFile.h"
#include "filebase/FileBase.h"
#include "filebase/record_codec.h"
#include "filebase_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzfile::ScratchGuard guard;
  if (size == 0) return 0;
  bool torn = (data[0] & 1) != 0;
  std::string payload;
  for (std::size_t i = 1; i < size; ++i) payload.push_back(static_cast<char>(data[i]));
  const std::string magic(CFileBase::kMagic, CFileBase::kMagicLength);
  std::string file = magic;
  for (char c : payload) file.push_back(static_cast<char>(~static_cast<unsigned char>(c)));
  if (!torn) file += magic;
  fuzzfile::WriteScratch(file);
  // A torn file that happens to end in the magic is a sound container with a shorter payload.
  if (torn && file.size() >= 2 * magic.size() && file.compare(file.size() - magic.size(), magic.size(), magic) == 0) {
    torn = false;
    payload.resize(payload.size() - magic.size());
  }

  CDataFile f;
  const enErrorMessage r = f.Open(fuzzfile::ScratchPath(), false);
  if (r != EM_SUCCESS) {
    // Only a sound container can refuse, and only for a malformed record; it is left alone.
    if (torn || r != EM_BAD_FORMAT || f.IsOpen() || f.GetTipCount() != 0 || fuzzfile::ReadScratch() != file)
      fuzzfile::Fail("refusal", r);
    return 0;
  }
  std::vector<char> encoded;
  for (int i = 0; i < f.GetTipCount(); ++i)
    if (!filebase::EncodeRecord(*f.GetTip(i), encoded)) fuzzfile::Fail("encode", i);
  const std::string again(encoded.begin(), encoded.end());
  // A sound file reads whole; a torn one reads a prefix and is cut back to it on disk.
  if (!torn && again != payload) fuzzfile::Fail("records", f.GetTipCount());
  if (torn && payload.compare(0, again.size(), again) != 0) fuzzfile::Fail("torn records", f.GetTipCount());
  std::string expect(CFileBase::kMagic, CFileBase::kMagicLength);
  for (char c : again) expect.push_back(static_cast<char>(~static_cast<unsigned char>(c)));
  expect.append(CFileBase::kMagic, CFileBase::kMagicLength);
  if (fuzzfile::ReadScratch() != expect) fuzzfile::Fail("file on disk", static_cast<int>(again.size()));
  return 0;
}
