/*
 * Builds drives from record entries and lists them globally, so dialogs that walk the drive list
 * find them. The two entry helpers fill a record, Add opens a store for it and ties both to a new
 * drive, and Clear undoes it all.
 */
#pragma once
// Drives of a test project: drive objects without threads or links, each with a real record
// store in a scratch project folder, listed in g_DriveList. Freed drive first, then its store.
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "filebase/ConverterFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

inline tagConverterInfo SerialEntry(const std::string& name, int com, int station, int baud = 19200) {
  tagConverterInfo e;
  e.model = "M1";
  e.name = name;
  e.linkKind = 0;
  e.comPort = com;
  e.station = station;
  e.baud = baud;
  e.dataBits = 8;
  e.parity = 'e';
  e.stopBits = 1;
  return e;
}

inline tagConverterInfo EthernetEntry(const std::string& name, std::uint32_t ip, int port = 100) {
  tagConverterInfo e;
  e.model = "M1";
  e.name = name;
  e.linkKind = 1;
  // The cast keeps the 32 bits, so a value above 0x7FFFFFFF is stored as a negative number.
  e.ip = static_cast<std::int32_t>(ip);
  e.port = port;
  e.oscPort = port + 1;
  return e;
}

inline tagConverterInfo Record(const CMachine* d) { return d->m_pRecordStore.load()->GetInfo(); }

class ProjectDrives {
 public:
  explicit ProjectDrives(std::filesystem::path folder) : m_folder(std::move(folder)) {
    std::filesystem::create_directories(m_folder);
  }
  ~ProjectDrives() { Clear(); }
  // A copy would free the same drives a second time.
  ProjectDrives(const ProjectDrives&) = delete;
  ProjectDrives& operator=(const ProjectDrives&) = delete;

  CMachine* Add(const tagConverterInfo& entry, int connState = kConnOnline) {
    auto store = std::make_unique<CConverterFile>();
    EXPECT_EQ(store->Open(m_folder.string(), &entry), 0);
    auto* drive = new CMachine(entry.model, entry.version, false);
    // The drive gets a plain pointer. Moving the unique_ptr into m_stores below doesn't move the
    // store itself, so the pointer stays valid until Clear.
    drive->m_pRecordStore = store.get();
    drive->m_connState = connState;
    m_stores.push_back(std::move(store));
    g_DriveList.push_back(drive);
    return drive;
  }
  // This frees every drive in the global list, including any that a test put there itself.
  void Clear() {
    for (CMachine* d : g_DriveList) delete d;
    g_DriveList.clear();
    m_stores.clear();
  }

 private:
  std::filesystem::path m_folder;
  std::vector<std::unique_ptr<CConverterFile>> m_stores;
};
