#pragma once
// What the channel texts read of a channel's drive: whether the drive number names a drive of
// the project, the drive's name, its connection and run state, the name of a row of its
// oscilloscope signal table and, for a bit signal, the option text its parameter currently has.
// The program answers from g_DriveList; tests answer from a fake. User-interface thread.
#include <string>

class IOsciDriveTexts {
 public:
  virtual ~IOsciDriveTexts() = default;
  // Drive number: 1-based position in the project's drive list; 0, a number beyond the list and
  // a deleted drive's 128 name no drive.
  virtual bool HasDrive(int driveNo) const = 0;
  // The name of the drive's project entry (empty when it has none).
  virtual std::string DriveName(int driveNo) const = 0;
  // kConnOnline, kConnOffline, kConnConnecting or kConnInitial.
  virtual int ConnState(int driveNo) const = 0;
  virtual std::string RunStateText(int driveNo) const = 0;
  // The name of row `row` of the drive's oscilloscope signal table; false when the table has
  // no such row.
  virtual bool SignalName(int driveNo, int row, std::string* name) const = 0;
  // The option text of the parameter that signal row `row` names, for the parameter's current
  // value on the drive (the option whose value it is); empty when none has it.
  virtual std::string SignalOptionText(int driveNo, int row) const = 0;
};

// The drives of g_DriveList; drive numbers beyond kOsciMaxDriveNo name no drive.
const IOsciDriveTexts& ProjectOsciDriveTexts();
