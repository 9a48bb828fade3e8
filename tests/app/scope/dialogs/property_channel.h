#pragma once
// Store record 0 as the signal property tests use it: a kind-1 signal of Ethernet drive "M1"
// (model ZQ150, version V1) with factor 50 over 4096 and one decimal, raw range 0..4096.
#include "app/scope/osci_store.h"

inline tagOsciChannel& UsePropertyChannel(const char* name, int row) {
  ResetOsciChannel(g_OsciStore.Channel, 0);
  g_OsciStore.ZoomRange[0] = {};
  tagOsciChannel& c = g_OsciStore.Channel[0];
  c.bEnabled = 1;
  c.nScaleKind = 1;
  c.fFactor = 50.0f;
  c.nFullScale = 4096;
  c.nPrecision = 10;
  c.nScaleMax = 4096;
  c.nScaleMin = 0;
  c.nLinkType = 1;
  c.nRow = row;
  OsciTextSet(c.szName, name);
  OsciTextSet(c.szModel, "ZQ150");
  OsciTextSet(c.szVersion, "V1");
  return c;
}
