#pragma once
// The table loader: a list of files, read one run at a time on the loader's own worker thread
// in the order they were added. Each finished file is reported to the callback (on the worker
// thread) before the next is read, so the callback may fetch the file's grid and result and
// hand back a result of its own.
//
// Events: 0x1001 (value = work added to the run's total, reported once at the start of a run),
// 0x1002 (file index finished, value = the work it accounted for), 0x1003 (every file of the
// run is done; also for a run with no file). A file's work is its size in bytes plus one.
#include "loaddata/load_result.h"
#include "loaddata/string_array.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

inline constexpr int KVLOAD_EVENT_WORK_ADDED = 0x1001;
inline constexpr int KVLOAD_EVENT_FILE_DONE = 0x1002;
inline constexpr int KVLOAD_EVENT_ALL_DONE = 0x1003;

// context is the pointer given to setCallBack; fileIndex is -1 for the run-wide events.
using KVLoadCallBack = void (*)(void* context, int event, int fileIndex, int value);

class CKVLoadData {
 public:
  CKVLoadData();
  ~CKVLoadData();
  CKVLoadData(const CKVLoadData&) = delete;
  CKVLoadData& operator=(const CKVLoadData&) = delete;

  // Appends a file to the list of the next run.
  bool addLoadFilePath(const std::string& path);
  void setCallBack(KVLoadCallBack callBack, void* context);
  // Starts a run over every listed file and returns at once; false while a run is active.
  bool startWork();
  // A copy of the file's result; an index outside the list gives an empty result with ok 0.
  tagLoadResult getResult(int fileIndex) const;
  // The file's grid, or null when it has none (not read yet, or failed). Valid until the list
  // is cleared.
  const CStdStringArray* getDataBuffer(int fileIndex) const;
  // Replaces the result of the file with this path (the file being reported, else the first
  // listed with that path); false when no file has the path.
  bool setResultBuffer(const std::string& path, bool ok, const std::string& message);
  int getFileCount() const;
  // Empties the list and the grids. During a run the worker stops after the file in hand and
  // empties them before it reports 0x1003; the file count then drops to 0 a little later.
  void clearAllDataBuffer();
  // Ends the worker thread: a run in hand stops after its current file and still reports
  // 0x1003. Called from the callback it only asks; the thread ends after the run and is joined
  // by the next exitThread or the destructor. A later startWork starts a new thread.
  void exitThread();

 private:
  struct Entry {
    tagLoadResult result;
    std::unique_ptr<CStdStringArray> grid;
  };

  void ThreadProc_Load();
  void RunFiles(std::size_t count);
  void Notify(int event, int fileIndex, int value);
  void ClearLocked();

  mutable std::mutex m_mutex;
  std::condition_variable m_cv;
  std::vector<std::unique_ptr<Entry>> m_entries;
  KVLoadCallBack m_callBack = nullptr;
  void* m_context = nullptr;
  std::thread m_thread;
  std::thread::id m_workerId;
  bool m_runRequested = false;
  bool m_running = false;
  bool m_exit = false;
  bool m_clearPending = false;
  int m_currentIndex = -1;
};
