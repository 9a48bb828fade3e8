#pragma once
// Project and drive names become folder and file names. They are checked where they enter the
// library, and every path built from one is made only through ChildPath.
#include <cstddef>
#include <string>

namespace filebase {

// A project name must leave room for ".zek" inside the 255 bytes of a file-system name.
constexpr std::size_t kMaxNameBytes = 251;

// True for a name that can stand as one folder or file name directly inside its parent: not
// empty, at most kMaxNameBytes bytes, no '/' or '\\', no control character, not made only of
// dots, no leading or trailing blank.
bool IsSafeName(const std::string& name);

// parent + '/' + name when name is safe; false (out untouched) otherwise.
bool ChildPath(const std::string& parent, const std::string& name, std::string& out);

// The folder part of a path (up to, not including, its last '/'); false when there is none.
bool FolderOfPath(const std::string& path, std::string& folder);

}  // namespace filebase
