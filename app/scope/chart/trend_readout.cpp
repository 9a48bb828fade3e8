// The read-out table under a printed chart: one row per shown channel with its name, colour,
// newest value, cursor values, their difference and time, maximum, minimum and unit.
#include "app/model/language_text.h"
#include "app/scope/chart/TrendPlot.h"

#include <algorithm>

namespace {

// Header keys of the columns after the name and colour columns, left to right.
constexpr const char* kValueHeaders[] = {
    "IDS_CFormViewMould_str16",     "IDS_CFormViewMould_str17",     "IDS_CFormViewMould_str18",
    "IDS_CFormViewMould_str19",     "IDS_CFormViewMould_str20",     "IDS_CFormviewModifyPara_str5",
    "IDS_CFormviewModifyPara_str4", "IDS_CFormViewMould_str2",
};
// The keys are indexed by column minus kReadoutLatest, so their order must follow the column
// numbering; the assertion catches only a differing count.
static_assert(std::size(kValueHeaders) == kReadoutColumns - kReadoutLatest);

}  // namespace

tagOsciRect tagOsciReadout::HeaderCell(int column) const {
  const tagOsciReadoutColumn& c = columns[static_cast<std::size_t>(column)];
  return {c.left, y0, c.left + c.width, y0 + lineHeight};
}

// Row 0 lies one line below the header. With y0 = 110 and a line height of 18, row 2 runs from 110
// + 3 * 18 = 164 to 182.
tagOsciRect tagOsciReadout::Cell(int row, int column) const {
  const tagOsciReadoutColumn& c = columns[static_cast<std::size_t>(column)];
  const std::int32_t top = y0 + (row + 1) * lineHeight;
  return {c.left, top, c.left + c.width, top + lineHeight};
}

// Lays the table out from left to right, each column starting where the measured widths before it
// end, and then fills the rows. textWidth has to measure for the canvas that will draw the table,
// or the columns will not fit their texts.
tagOsciReadout CTrendPlot::BuildReadout(std::int32_t y, std::int32_t lineHeight, const OsciTextWidth& textWidth) {
  tagOsciReadout out;
  out.lineHeight = lineHeight;
  // The table starts midway between the outer and the plot's left edge: with 0 and 60 that is 60 -
  // 30 = 30.
  out.x0 = m_rcPlot.left - (m_rcPlot.left - m_rcOuter.left) / 2;
  out.y0 = y + 10;

  std::vector<int> shown;
  // The clamp keeps a stored channel count from running past the record array.
  const int channels = std::clamp(g_OsciStore.nChannels, 0, kOsciChannelSlots);
  for (int k = 0; k < channels; ++k)
    if (g_OsciStore.Channel[k].bShown) shown.push_back(k);

  auto& cols = out.columns;
  cols[kReadoutName].header = GetLangText("IDS_CFormviewOsciListBar_str1") + ":";
  std::int32_t nameWidth = textWidth(cols[kReadoutName].header);
  // GetChannelName does more than supply a text to measure: outside a shown recording it can also
  // rewrite the record's szName, which the rows read further down. This loop therefore has to stay
  // ahead of them.
  for (int k : shown)
    if (g_OsciStore.Channel[k].bEnabled) nameWidth = std::max(nameWidth, textWidth(GetChannelName(k)));
  cols[kReadoutName].left = out.x0;
  cols[kReadoutName].width = nameWidth;

  cols[kReadoutColour].header = GetLangText("IDS_CFormviewOsciListBar_str12");
  cols[kReadoutColour].left = out.x0 + nameWidth + 20;
  cols[kReadoutColour].width = textWidth(cols[kReadoutColour].header);

  // Ten digits set one common width for the value columns, whatever their headers or values
  // measure.
  const std::int32_t cw = textWidth("0123456789");
  std::int32_t left = cols[kReadoutColour].left + cols[kReadoutColour].width + cw / 2;
  for (int col = kReadoutLatest; col < kReadoutColumns; ++col) {
    tagOsciReadoutColumn& c = cols[static_cast<std::size_t>(col)];
    c.header = GetLangText(kValueHeaders[col - kReadoutLatest]);
    c.left = left;
    c.width = cw;
    c.align = enOsciAlign::Centre;
    left += cw;
  }

  for (int k : shown) {
    const tagOsciChannel& c = g_OsciStore.Channel[k];
    tagOsciReadoutRow row;
    row.channel = k;
    row.crColour = c.crColour;
    // The row is not stored yet, so the current row count is its own index. Cell also needs the
    // colour column's position, y0 and lineHeight to be set by now.
    const tagOsciRect cell = out.Cell(static_cast<int>(out.rows.size()), kReadoutColour);
    // A third of the line is left free above and below: at a height of 20 the swatch gets 20 - 6 -
    // 6 = 8 pixels.
    row.rcColour = {cell.left, cell.top + lineHeight / 3, cell.right, cell.bottom - lineHeight / 3};
    row.texts[kReadoutName] = OsciTextGet(c.szName);
    row.texts[kReadoutLatest] = GetLatestValue(k);
    row.texts[kReadoutCursorA] = GetValueAtCursorA(k);
    row.texts[kReadoutCursorB] = GetValueAtCursorB(k);
    row.texts[kReadoutDelta] = GetCursorDelta(k);
    // The time span belongs to the cursors, not the channel, so each row shows the same text.
    row.texts[kReadoutTime] = GetCursorTimeSpan();
    row.texts[kReadoutMax] = GetMaxValue(k);
    row.texts[kReadoutMin] = GetMinValue(k);
    row.texts[kReadoutUnit] = GetUnitText(k);
    out.rows.push_back(std::move(row));
  }
  return out;
}
