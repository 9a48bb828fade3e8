#pragma once
// Why an open failed, in terms a message can name: the kind of trouble and the file or folder
// where it lies. The library shows nothing; the program words the message.
#include <cstdint>
#include <string>

struct tagOpenFault {
  enum Kind : std::int32_t {
    FAULT_NONE = 0,
    FAULT_UNREADABLE = 1,     // missing, not a plain file, no permission, or a read error
    FAULT_BUSY = 2,           // held open by another object or program
    FAULT_NOT_CONTAINER = 3,  // not a file of this program: too short, or a magic missing
    FAULT_DAMAGED = 4,        // a file of this program whose content does not read whole
    FAULT_LINKED_FOLDER = 5,  // a folder that is a symbolic link (records are never written through one)
    FAULT_NOT_CREATABLE = 6,  // a folder or file that cannot be created or written
  };
  Kind kind = FAULT_NONE;
  std::string path;
};
