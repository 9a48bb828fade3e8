#pragma once
// Text of the oscilloscope's files: lines are written in UTF-8. A line of an older file that is
// not valid UTF-8 was written in code page 936 and is read through iconv; bytes that are not
// CP936 either are taken one by one as U+0000..U+00FF, the default conversion the oldest files
// used for everything but names.
#include <string>
#include <string_view>

namespace osci_files {

bool IsValidUtf8(std::string_view s);
// A text line as UTF-8, whatever the file's age.
std::string DecodeLineText(std::string_view stored);
// UTF-8 and UTF-16 (the store's fields); invalid input becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);

}  // namespace osci_files
