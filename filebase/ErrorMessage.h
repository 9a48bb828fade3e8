#pragma once
// The result of every file operation of the library: 0 for success, 1 to 10 for the failures.
#include <cstdint>

enum enErrorMessage : std::int32_t {
  EM_SUCCESS = 0,
  EM_CREATE_FAILED = 1,      // a folder or file cannot be created (or the disk refused a write)
  EM_OPEN_FAILED = 2,        // an existing file cannot be opened (also: it is open in another object)
  EM_BAD_FORMAT = 3,         // magic missing, record or project text malformed, a name in it refused
  EM_NOT_OPEN = 4,           // the file is not open, or its path no longer names the file opened
  EM_BAD_ARGUMENT = 5,       // null buffer, range outside the payload, empty or refused name
  EM_NOT_USED = 6,           // no operation returns it
  EM_FIRST_SAVE_FAILED = 7,  // a new project file was created but its first save failed
  EM_NO_SUCH_DRIVE = 8,      // no drive of that name
  EM_ONLY_DRIVE = 9,         // the only drive of a project cannot be deleted
  EM_DRIVE_REFUSED = 10,     // the name exists, the project is not open or its text could not be saved
};
