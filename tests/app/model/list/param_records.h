#pragma once
// Parameter-file records as the tests write them: a header naming model and version, then one
// record per code (group << 24 | index << 16 | flag, value).
#include "tests/app/model/drive/drive_fixture.h"

#include "filebase/ValueInfo.h"

#include <memory>
#include <string>
#include <vector>

struct Rec {
  int group, index, flag, value;
};

inline std::shared_ptr<tagValueInfo> Header(const std::string& text) {
  auto h = std::make_shared<tagValueInfo>();
  h->nStrings = 1;
  h->strings[0] = text;
  h->nValues = 0;
  return h;
}

inline std::shared_ptr<tagValueInfo> Code(const Rec& r) {
  auto v = std::make_shared<tagValueInfo>();
  v->nStrings = 0;
  v->nValues = 2;
  v->values[0] = static_cast<std::int32_t>(static_cast<std::uint32_t>(r.group) << 24 |
                                           static_cast<std::uint32_t>(r.index) << 16 |
                                           static_cast<std::uint32_t>(r.flag));
  v->values[1] = r.value;
  return v;
}

inline CValueList Records(const std::vector<Rec>& recs, const std::string& header = std::string(kTestModel) + "_") {
  CValueList out{Header(header)};
  for (const Rec& r : recs) out.push_back(Code(r));
  return out;
}
