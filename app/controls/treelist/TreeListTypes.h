#pragma once
// The message interface of the tree-list control: the standard tree-view records, message
// numbers, notification codes and flags, widened by the control's own TLM_/TLN_/TLGN_ values.
// Our own definitions: field names and order are the familiar ones, byte offsets of 32-bit
// layouts are not kept on 64-bit.
#include "app/controls/WinMessageEvent.h"
#include "platform/wintypes.h"

#include <cstdint>

using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using BOOL = int;
using WCHAR = char16_t;  // texts are UTF-16 (QString::utf16 gives them without a copy)
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;

// Item handles are indexes into the control's item table; 0 is never an item.
using HTREEITEM = std::uint32_t;

struct POINT {
  LONG x;
  LONG y;
};

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>(static_cast<std::uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
constexpr WPARAM MAKEWPARAM(int lo, int hi) {
  return static_cast<WPARAM>(static_cast<std::uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
constexpr int LOWORD_S(std::uintptr_t v) { return static_cast<std::int16_t>(v & 0xFFFF); }
constexpr int HIWORD_S(std::uintptr_t v) { return static_cast<std::int16_t>((v >> 16) & 0xFFFF); }

// ---------------------------------------------------------------- window messages
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_STYLECHANGED = 0x007D;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT CCM_GETUNICODEFORMAT = 0x2006;

// Key flags of mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;

// Scroll codes of WM_HSCROLL / WM_VSCROLL.
constexpr int SB_LINEUP = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_ENDSCROLL = 8;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGERIGHT = 3;

// Virtual keys the control reads.
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_F1 = 0x70;

// Window styles (the standard tree-view ones, plus the disabled bit).
constexpr UINT WS_DISABLED = 0x08000000;
constexpr UINT TVS_HASBUTTONS = 0x0001;
constexpr UINT TVS_HASLINES = 0x0002;
constexpr UINT TVS_LINESATROOT = 0x0004;
constexpr UINT TVS_EDITLABELS = 0x0008;
constexpr UINT TVS_DISABLEDRAGDROP = 0x0010;
constexpr UINT TVS_SHOWSELALWAYS = 0x0020;
constexpr UINT TVS_RTLREADING = 0x0040;
constexpr UINT TVS_NOTOOLTIPS = 0x0080;
constexpr UINT TVS_CHECKBOXES = 0x0100;
constexpr UINT TVS_TRACKSELECT = 0x0200;
constexpr UINT TVS_SINGLEEXPAND = 0x0400;
constexpr UINT TVS_INFOTIP = 0x0800;
constexpr UINT TVS_FULLROWSELECT = 0x1000;
constexpr UINT TVS_NOSCROLL = 0x2000;
constexpr UINT TVS_NONEVENHEIGHT = 0x4000;

// Extended styles of the control (TVM_SETEXTENDEDSTYLE).
constexpr UINT TVS_EX_MULTISELECT = 0x00000002;
constexpr UINT TVS_EX_NOHSCROLL = 0x00000020;
constexpr UINT TVS_EX_SINGLECHECKBOX = 0x00002000;
constexpr UINT TVS_EX_STEPOUT = 0x00004000;
constexpr UINT TVS_EX_BITCHECKBOX = 0x00008000;
constexpr UINT TVS_EX_ITEMLINES = 0x00010000;
constexpr UINT TVS_EX_ALTERNATECOLOR = 0x00020000;
constexpr UINT TVS_EX_SUBSELECT = 0x00040000;
constexpr UINT TVS_EX_FULLROWMARK = 0x00080000;
constexpr UINT TVS_EX_TOOLTIPNOTIFY = 0x00100000;
constexpr UINT TVS_EX_AUTOEXPANDICON = 0x00200000;
constexpr UINT TVS_EX_NOCHARSELCET = 0x00400000;
constexpr UINT TVS_EX_NOCOLUMNRESIZE = 0x00800000;
constexpr UINT TVS_EX_HIDEHEADERS = 0x01000000;
constexpr UINT TVS_EX_GRAYEDDISABLE = 0x02000000;
constexpr UINT TVS_EX_FULLROWITEMS = 0x04000000;
constexpr UINT TVS_EX_FIXEDCOLSIZE = 0x08000000;
constexpr UINT TVS_EX_HOMEENDSELECT = 0x10000000;
constexpr UINT TVS_EX_SHAREIMAGELISTS = 0x20000000;
constexpr UINT TVS_EX_EDITCLICK = 0x40000000;
constexpr UINT TVS_EX_NOCURSORSET = 0x80000000;

// ---------------------------------------------------------------- tree-view messages
constexpr UINT TVM_DELETEITEM = 0x1101;
constexpr UINT TVM_EXPAND = 0x1102;
constexpr UINT TVM_GETITEMRECT = 0x1104;
constexpr UINT TVM_GETCOUNT = 0x1105;
constexpr UINT TVM_GETINDENT = 0x1106;
constexpr UINT TVM_SETINDENT = 0x1107;
constexpr UINT TVM_GETIMAGELIST = 0x1108;
constexpr UINT TVM_SETIMAGELIST = 0x1109;
constexpr UINT TVM_GETNEXTITEM = 0x110A;
constexpr UINT TVM_SELECTITEM = 0x110B;
constexpr UINT TVM_GETEDITCONTROL = 0x110F;
constexpr UINT TVM_GETVISIBLECOUNT = 0x1110;
constexpr UINT TVM_HITTEST = 0x1111;
constexpr UINT TVM_CREATEDRAGIMAGE = 0x1112;
constexpr UINT TVM_SORTCHILDREN = 0x1113;
constexpr UINT TVM_ENSUREVISIBLE = 0x1114;
constexpr UINT TVM_SORTCHILDRENCB = 0x1115;
constexpr UINT TVM_ENDEDITLABELNOW = 0x1116;
constexpr UINT TVM_SETTOOLTIPS = 0x1118;
constexpr UINT TVM_GETTOOLTIPS = 0x1119;
constexpr UINT TVM_SETINSERTMARK = 0x111A;
constexpr UINT TVM_SETITEMHEIGHT = 0x111B;
constexpr UINT TVM_GETITEMHEIGHT = 0x111C;
constexpr UINT TVM_SETBKCOLOR = 0x111D;
constexpr UINT TVM_SETTEXTCOLOR = 0x111E;
constexpr UINT TVM_GETBKCOLOR = 0x111F;
constexpr UINT TVM_GETTEXTCOLOR = 0x1120;
constexpr UINT TVM_SETINSERTMARKCOLOR = 0x1125;
constexpr UINT TVM_GETINSERTMARKCOLOR = 0x1126;
constexpr UINT TVM_GETITEMSTATE = 0x1127;
constexpr UINT TVM_SETLINECOLOR = 0x1128;
constexpr UINT TVM_GETLINECOLOR = 0x1129;
constexpr UINT TVM_SETEXTENDEDSTYLE = 0x112C;
constexpr UINT TVM_GETEXTENDEDSTYLE = 0x112D;
constexpr UINT TVM_INSERTITEMW = 0x1132;
constexpr UINT TVM_GETITEMW = 0x113E;
constexpr UINT TVM_SETITEMW = 0x113F;
constexpr UINT TVM_GETISEARCHSTRINGW = 0x1140;
constexpr UINT TVM_EDITLABELW = 0x1141;

// The control's own messages.
constexpr UINT TLM_FOCUSITEM = 0x1143;
constexpr UINT TLM_GETITEMVISIBILITY = 0x1144;
constexpr UINT TLM_OPTIONVALUE = 0x1145;
constexpr UINT TLM_SELECTCHILDREN = 0x1146;
constexpr UINT TLM_FINDITEM = 0x1147;
constexpr UINT TLM_GETPAGEROWCOUNT = 0x1148;
constexpr UINT TLM_SETCOLUMNEDITIMAGE = 0x1149;
constexpr UINT TLM_SETCOLUMNEDITMODE = 0x114A;
constexpr UINT TLM_SORTCHILDRENITEMCB = 0x114B;
constexpr UINT TLM_GETUSERDATA = 0x114C;
constexpr UINT TLM_GETUSERDATASIZE = 0x114D;
constexpr UINT TLM_SETUSERDATASIZE = 0x114E;
constexpr UINT TLM_GETCOLUMNWIDTH = 0x114F;
constexpr UINT TLM_SETCOLUMNWIDTH = 0x1150;
constexpr UINT TLM_GETCOLUMN = 0x1151;
constexpr UINT TLM_SETCOLUMN = 0x1152;
constexpr UINT TLM_GETROWOFITEM = 0x1153;
constexpr UINT TLM_GETROWCOUNT = 0x1154;
constexpr UINT TLM_GETITEMOFROW = 0x1155;
constexpr UINT TLM_GETCELLTEXTCOLOR = 0x1156;
constexpr UINT TLM_SETCELLTEXTCOLOR = 0x1157;
constexpr UINT TLM_GETCELLBKCOLOR = 0x1158;
constexpr UINT TLM_SETCELLBKCOLOR = 0x1159;
constexpr UINT TLM_MARKCELL = 0x115A;
constexpr UINT TLM_SELECTCELL = 0x115B;
constexpr UINT TLM_INSERTCOLUMN = 0x115C;
constexpr UINT TLM_DELETECOLUMN = 0x115D;
constexpr UINT TLM_GETCOLUMNCOUNT = 0x115E;
constexpr UINT TLM_GETHEADER = 0x115F;

// Ids of the control's children and its timer.
constexpr UINT TL_HEADER_ID = 1;
constexpr UINT TL_TOOLTIP_ID = 2;
constexpr UINT TL_EDIT_ID = 3;
constexpr UINT TL_TOOLTIP_TIMER = 14610;
constexpr UINT TTN_GETDISPINFOW = static_cast<UINT>(-530);
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_KILLFOCUS = 4;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT TL_EDIT_TEXTSET = 0x1000;   // the editor's text was set
constexpr UINT TL_EDIT_COMMIT = 0x1578;    // Enter in the editor
constexpr UINT TL_EDIT_CANCEL = 0x1579;    // Escape in the editor

// Posted to the main frame while a full-row caret with alternating rows is painted.
constexpr UINT WM_TREELIST_SELECTION = 0x0550;
// Where WM_TREELIST_SELECTION goes (the main frame sets it; null posts nowhere).
extern HWND g_hTreeListNotifyWnd;

// ---------------------------------------------------------------- notifications
constexpr UINT NM_CLICK = static_cast<UINT>(-2);
constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
constexpr UINT NM_RETURN = static_cast<UINT>(-4);
constexpr UINT NM_RCLICK = static_cast<UINT>(-5);
constexpr UINT NM_RDBLCLK = static_cast<UINT>(-6);
constexpr UINT NM_SETFOCUS = static_cast<UINT>(-7);
constexpr UINT NM_KILLFOCUS = static_cast<UINT>(-8);
constexpr UINT HDN_ITEMCHANGEDW = static_cast<UINT>(-321);
constexpr UINT HDN_ITEMCLICKW = static_cast<UINT>(-322);
constexpr UINT HDN_ITEMDBLCLICKW = static_cast<UINT>(-323);
constexpr UINT HDN_DIVIDERDBLCLICKW = static_cast<UINT>(-325);
constexpr UINT HDN_BEGINTRACKW = static_cast<UINT>(-326);
constexpr UINT HDN_ENDTRACKW = static_cast<UINT>(-327);
constexpr UINT HDN_TRACKW = static_cast<UINT>(-328);
constexpr UINT TVN_KEYDOWN = static_cast<UINT>(-412);
constexpr UINT TVN_SINGLEEXPAND = static_cast<UINT>(-415);
constexpr UINT TLN_ITEMTOOLTIP = static_cast<UINT>(-432);
constexpr UINT TLN_CHECKCHANGED = static_cast<UINT>(-433);
constexpr UINT TLN_OPTIONSTEPPED = static_cast<UINT>(-434);
constexpr UINT TLN_EDITREQUEST = static_cast<UINT>(-435);
constexpr UINT TLN_LBUTTONUP = static_cast<UINT>(-436);
constexpr UINT TLN_RBUTTONUP = static_cast<UINT>(-437);
constexpr UINT TVN_SELCHANGINGW = static_cast<UINT>(-450);
constexpr UINT TVN_SELCHANGEDW = static_cast<UINT>(-451);
constexpr UINT TVN_GETDISPINFOW = static_cast<UINT>(-452);
constexpr UINT TVN_SETDISPINFOW = static_cast<UINT>(-453);
constexpr UINT TVN_ITEMEXPANDINGW = static_cast<UINT>(-454);
constexpr UINT TVN_ITEMEXPANDEDW = static_cast<UINT>(-455);
constexpr UINT TVN_BEGINDRAGW = static_cast<UINT>(-456);
constexpr UINT TVN_DELETEITEMW = static_cast<UINT>(-458);
constexpr UINT TVN_BEGINLABELEDITW = static_cast<UINT>(-459);
constexpr UINT TVN_ENDLABELEDITW = static_cast<UINT>(-460);

// ---------------------------------------------------------------- item descriptions
constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;
constexpr UINT TLIF_HITCOLUMN = 0x4000;   // mouse notifications: cChildren holds the column
constexpr UINT TLIF_COLUMN = 0x8000;      // cChildren holds the column (0: the item itself)
constexpr UINT TLIF_TEXTPTR = 0x80000000;  // get: pszText receives the control's own text

constexpr UINT TVIS_FOCUSED = 0x0001;
constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_CUT = 0x0004;
constexpr UINT TVIS_DROPHILITED = 0x0008;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_EXPANDEDONCE = 0x0040;
constexpr UINT TVIS_EXPANDPARTIAL = 0x0080;
constexpr UINT TVIS_OVERLAYMASK = 0x0F00;
constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;

inline LPWSTR const LPSTR_TEXTCALLBACKW = reinterpret_cast<LPWSTR>(static_cast<std::intptr_t>(-1));
constexpr int I_IMAGECALLBACK = -1;
constexpr int I_CHILDRENCALLBACK = -1;

constexpr HTREEITEM TVI_ROOT = 0xFFFF0000u;
constexpr HTREEITEM TVI_FIRST = 0xFFFF0001u;
constexpr HTREEITEM TVI_LAST = 0xFFFF0002u;
constexpr HTREEITEM TVI_SORT = 0xFFFF0003u;
constexpr HTREEITEM TVI_AFTER = 0xFFFF0005u;    // as the next sibling of the given item
constexpr HTREEITEM TVI_BEFORE = 0xFFFF0006u;   // as the previous sibling of the given item
constexpr HTREEITEM TVI_SORTEX = 0xFFFF0007u;   // sorted by the compare callback
constexpr HTREEITEM TVI_ROW = 0xFFE00000u;      // + n: after the n-th child

// Item description of TVM_INSERTITEMW, TVM_GETITEMW, TVM_SETITEMW and the notifications.
struct TVITEMW {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
};

// Compare callback of the insert position TVI_SORTEX: negative puts the new item before the
// probed sibling, positive after it, 0 directly before it.
using PFNTVINSERTCOMPARE = int (*)(HWND hwnd, HTREEITEM hSibling, LPCWSTR pSiblingText,
                                   LPCWSTR pNewText, LPARAM lSibling, LPARAM lNew);

struct TVINSERTSTRUCTW {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  TVITEMW item;
  // A 32-bit handle cannot carry a function pointer, so the TVI_SORTEX callback has its own field.
  PFNTVINSERTCOMPARE pfnCompare;
};

struct NMTREEVIEWW {
  NMHDR hdr;
  UINT action;
  TVITEMW itemOld;
  TVITEMW itemNew;
  POINT ptDrag;
};

struct NMTVDISPINFOW {
  NMHDR hdr;
  TVITEMW item;
};

struct NMTVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  WORD wVKeyHigh;
  UINT flags;
};

struct NMKEY {
  NMHDR hdr;
  UINT nVKey;
  UINT uFlags;
};

// TVM_EXPAND action codes and flags.
constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;
constexpr UINT TVE_EXPANDPARTIAL = 0x4000;
constexpr UINT TVE_COLLAPSERESET = 0x8000;
constexpr UINT TVE_EXPANDNEXT = 0x20000000;    // act on the item's parent
constexpr UINT TVE_EXPANDFORCE = 0x40000000;   // no partial re-expansion of an expanded item
constexpr UINT TVE_EXPANDRECURSIVE = 0x80000000;  // repeat for every ancestor

constexpr WPARAM TVDI_CHILDREN = 136;  // TVM_DELETEITEM: only the item's children

// TVM_GETNEXTITEM codes.
constexpr UINT TVGN_ROOT = 0;
constexpr UINT TVGN_NEXT = 1;
constexpr UINT TVGN_PREVIOUS = 2;
constexpr UINT TVGN_PARENT = 3;
constexpr UINT TVGN_CHILD = 4;
constexpr UINT TVGN_FIRSTVISIBLE = 5;
constexpr UINT TVGN_NEXTVISIBLE = 6;
constexpr UINT TVGN_PREVIOUSVISIBLE = 7;
constexpr UINT TVGN_DROPHILITE = 8;
constexpr UINT TVGN_CARET = 9;
constexpr UINT TVGN_LASTVISIBLE = 10;
constexpr UINT TVGN_NEXTSELECTED = 11;
constexpr UINT TLGN_DROPHILITECOLUMN = 12;
constexpr UINT TLGN_CARETCOLUMN = 13;
constexpr UINT TLGN_FOCUS = 15;
constexpr UINT TLGN_FOCUSCOLUMN = 16;
constexpr UINT TLGN_NEXTSELECTEDDEEP = 17;
constexpr UINT TLGN_LASTCHILD = 18;
constexpr UINT TLGN_NEXTDEEP = 19;

// Hit testing.
struct TVHITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
};

constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
constexpr UINT TVHT_ABOVE = 0x0100;
constexpr UINT TVHT_BELOW = 0x0200;
constexpr UINT TVHT_TORIGHT = 0x0400;
constexpr UINT TVHT_TOLEFT = 0x0800;
constexpr UINT TVHT_ONSUBITEMRIGHT = 0x00100000;  // beside the cell's text
constexpr UINT TVHT_ONSUBICON = 0x00200000;       // on the cell's leading box
constexpr UINT TVHT_ONSUBLABEL = 0x00400000;      // on the cell
constexpr UINT TVHT_ONRIGHTSPACE = 0x00800000;    // right of the last column

// Sorting requests.
using PFNTVCOMPARE = int (*)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
using PFNTVCOMPAREITEM = int (*)(HWND hwnd, HTREEITEM h1, HTREEITEM h2, LPARAM lParam1,
                                 LPARAM lParam2, LPARAM lParamSort);
struct TVSORTCB {
  HTREEITEM hParent;
  void* lpfnCompare;  // PFNTVCOMPARE or, for TLM_SORTCHILDRENITEMCB, PFNTVCOMPAREITEM
  LPARAM lParam;
};

// Edit request (TLN_EDITREQUEST): the cell, the trigger, and what the parent may fill in.
struct NMTREELISTEDIT {
  NMHDR hdr;
  TVITEMW item;          // mask 0x801C, the column in cChildren
  UINT uAction;          // the trigger
  UINT uMaxEntries;      // drop-down width in pixels (0: automatic)
  UINT uSize;            // number of options (255: up to the end of the list)
  LPCWSTR pTextEntries;  // options separated by the answer's separator character
  LPCWSTR* pTextList;    // or an array of option texts
  POINT ptAction;        // the mouse (0, 0 for keys)
};

// Edit request answers.
constexpr LRESULT TLNRET_FREETEXT = 0x80;         // the control frees pTextEntries (free())
constexpr LRESULT TLNRET_DROPDOWN = 0x10000000;   // open the drop-down at once
constexpr LRESULT TLNRET_COMBO = 0x20000000;      // a drop-down list
constexpr LRESULT TLNRET_EDITABLE = 0x40000000;   // with 0x20000000: an editable drop-down
constexpr LRESULT TLNRET_FULLCELL = 0x80000000;   // the editor covers the cell, aligned

// Edit triggers.
constexpr UINT TLE_ENTER = 13;
constexpr UINT TLE_DBLCLICK = 0x10000;
constexpr UINT TLE_BOXCLICK = 0x10001;
constexpr UINT TLE_CLICKAGAIN = 0x10002;
constexpr UINT TLE_REQUESTCHAR = 0x1000000;

// Tooltip request (TLN_ITEMTOOLTIP): the item or cell, and where its text starts.
struct NMTREELISTTIP {
  NMHDR hdr;
  TVITEMW item;  // mask 0x801C; the parent may set 0x40000000 and a delay in ms in lParam
  POINT pt;      // client coordinates; the parent may move it
};
constexpr UINT TLIF_TIPDELAY = 0x40000000;

// What the tooltip asks for its text (TTN_GETDISPINFOW).
struct NMTTDISPINFOW {
  NMHDR hdr;
  LPCWSTR lpszText;
};

// ---------------------------------------------------------------- columns
struct tagTreeListColumn {
  UINT mask;
  int fmt;
  int cx;
  LPWSTR pszText;
  int cchTextMax;
  int iReserved;
  int iImage;
  int cxMin;
};

constexpr UINT TLCF_FMT = 0x0001;
constexpr UINT TLCF_WIDTH = 0x0002;     // fixed width in pixels
constexpr UINT TLCF_TEXT = 0x0004;
constexpr UINT TLCF_VWIDTH = 0x0008;    // variable width: cx is the share
constexpr UINT TLCF_IMAGE = 0x0010;
constexpr UINT TLCF_MINWIDTH = 0x0020;
constexpr UINT TLCF_FIXED = 0x40000000;  // take the fixed-width flag from TLCFMT_FIXED
constexpr UINT TLCF_MARK = 0x80000000;   // take the marked flag from TLCFMT_MARK

constexpr int TLCFMT_LEFT = 0x0000;
constexpr int TLCFMT_RIGHT = 0x0001;
constexpr int TLCFMT_CENTER = 0x0002;
constexpr int TLCFMT_MARK = 0x10000000;
constexpr int TLCFMT_FIXED = 0x20000000;

// ---------------------------------------------------------------- finding
struct tagTreeListFind {
  UINT uFlags;
  UINT uColumn;
  UINT uState;
  UINT uStateMask;
  LPARAM lParam;
  LPCWSTR pText;
};

constexpr UINT TLFIND_TEXT = 0x00000001;
constexpr UINT TLFIND_PARAM = 0x00000004;
constexpr UINT TLFIND_STATE = 0x00000008;
constexpr UINT TLFIND_CHILDREN = 0x02000000;
constexpr UINT TLFIND_NEXT = 0x04000000;
constexpr UINT TLFIND_NOCASE = 0x08000000;

// ---------------------------------------------------------------- header control
struct HDITEMW {
  UINT mask;
  int cxy;
  LPWSTR pszText;
  void* hbm;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
};

constexpr UINT HDI_WIDTH = 0x0001;
constexpr UINT HDI_TEXT = 0x0002;
constexpr UINT HDI_FORMAT = 0x0004;
constexpr UINT HDI_LPARAM = 0x0008;
constexpr UINT HDI_IMAGE = 0x0020;

constexpr int HDF_LEFT = 0x0000;
constexpr int HDF_RIGHT = 0x0001;
constexpr int HDF_CENTER = 0x0002;
constexpr int HDF_JUSTIFYMASK = 0x0003;
constexpr int HDF_IMAGE = 0x0800;
constexpr int HDF_STRING = 0x4000;

struct NMHEADERW {
  NMHDR hdr;
  int iItem;
  int iButton;
  HDITEMW* pitem;
};

// The message WM_GETDLGCODE asks about.
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// WM_STYLECHANGED record; wParam GWL_STYLE.
constexpr WPARAM GWL_STYLE = static_cast<WPARAM>(-16);
struct STYLESTRUCT {
  DWORD styleOld;
  DWORD styleNew;
};

// TLM_OPTIONVALUE codes.
constexpr WPARAM TLOV_GETIMAGEOFFSET = 1;
constexpr WPARAM TLOV_SETIMAGEOFFSET = 0x80000001;

// Image lists: TVM_SETIMAGELIST / TVM_GETIMAGELIST codes.
constexpr WPARAM TVSIL_NORMAL = 0;
constexpr WPARAM TVSIL_STATE = 2;
constexpr WPARAM TVSIL_CHECK = 3;
constexpr WPARAM TVSIL_SUBIMAGES = 4;
