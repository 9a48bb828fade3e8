/*
 * Drives CKVLoadData through whole runs and checks the events, results and grids it hands out. A
 * test writes small table files, adds their paths, calls startWork and then blocks until the
 * callback has seen KVLOAD_EVENT_ALL_DONE. The loader reports from its own thread, so Recorder
 * guards what it collects with a mutex and wakes the test through a condition variable. Only after
 * that wait do the tests read the recorded events without the lock.
 */
#include "loaddata/load_data.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One callback call as received. The index is -1 for events that concern the whole run, and the
// defaulted comparison lets a test match the full sequence, so an extra, lost or reordered event
// fails.
struct Event {
  int event;
  int index;
  int value;
  bool operator==(const Event&) const = default;
};

// Records the events and, for each finished file, what the callback could see of it then.
struct Recorder {
  CKVLoadData* loader = nullptr;
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<Event> events;
  std::vector<std::string> seenFirstCell;  // per finished file, its cell (0,0) or "-"
  // Counts completed runs and is not reset between them, so a test waiting for its second run
  // passes 2 to WaitDone.
  int done = 0;

  static void OnEvent(void* ctx, int event, int index, int value) {
    auto* self = static_cast<Recorder*>(ctx);
    std::string cell = "-";
    if (event == KVLOAD_EVENT_FILE_DONE) {
      // The grid is looked up before the mutex is taken, so the recorder never calls into the
      // loader while holding its own lock.
      if (const CStdStringArray* g = self->loader->getDataBuffer(index)) cell = g->getString(0, 0);
    }
    std::lock_guard lock(self->mutex);
    self->events.push_back({event, index, value});
    if (event == KVLOAD_EVENT_FILE_DONE) self->seenFirstCell.push_back(cell);
    if (event == KVLOAD_EVENT_ALL_DONE) ++self->done;
    self->cv.notify_all();
  }

  // Returns false after 20 seconds, so a loader that never completes fails the test instead of
  // hanging it. The predicate also covers a run that finished before the wait began.
  bool WaitDone(int runs) {
    std::unique_lock lock(mutex);
    return cv.wait_for(lock, std::chrono::seconds(20), [&] { return done >= runs; });
  }
};

class LoadDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep test processes running at the same time out of each
    // other's folders.
    dir = fs::temp_directory_path() /
          ("kv_loaddata_" + std::to_string(::getpid()) + "_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    rec.loader = &loader;
    loader.setCallBack(&Recorder::OnEvent, &rec);
  }
  void TearDown() override {
    // The thread must end before the folder goes, and before the members do: rec is declared after
    // loader and so is destroyed first, while the loader still holds a pointer to it.
    loader.exitThread();
    fs::remove_all(dir);
  }
  std::string Write(const std::string& name, const std::string& text) {
    // Binary mode keeps the byte count exact, which the expected work depends on. The temporary
    // stream closes at the end of this statement, so the file is complete before its path is
    // returned.
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }

  fs::path dir;
  CKVLoadData loader;
  Recorder rec;
};

TEST_F(LoadDataTest, ReportsFilesInOrderWithTheirWork) {
  std::string a = Write("a.db", "A\t1\n");
  std::string missing = (dir / "nope.db").string();
  std::string b = Write("b.db", "B\n");
  for (const auto& p : {a, missing, b}) loader.addLoadFilePath(p);
  ASSERT_TRUE(loader.startWork());
  ASSERT_TRUE(rec.WaitDone(1));

  // A file's work is its size in bytes plus one, and a missing file counts one. "A\t1\n" has 4
  // bytes and "B\n" has 2, so the run announces 5 + 1 + 3 = 9.
  const int workA = 4 + 1, workMissing = 1, workB = 2 + 1;
  std::vector<Event> expected = {{KVLOAD_EVENT_WORK_ADDED, -1, workA + workMissing + workB},
                                 {KVLOAD_EVENT_FILE_DONE, 0, workA},
                                 {KVLOAD_EVENT_FILE_DONE, 1, workMissing},
                                 {KVLOAD_EVENT_FILE_DONE, 2, workB},
                                 {KVLOAD_EVENT_ALL_DONE, -1, 0}};
  EXPECT_EQ(rec.events, expected);
  // The grid is there while the callback runs.
  EXPECT_EQ(rec.seenFirstCell, (std::vector<std::string>{"A", "-", "B"}));

  EXPECT_EQ(loader.getFileCount(), 3);
  tagLoadResult r0 = loader.getResult(0), r1 = loader.getResult(1);
  EXPECT_EQ(r0.path, a);
  EXPECT_EQ(r0.ok, 1);
  EXPECT_EQ(r0.message, KVLOAD_MSG_OK);
  EXPECT_EQ(r1.ok, 0);
  EXPECT_EQ(r1.message, KVLOAD_MSG_MISSING);
  EXPECT_EQ(loader.getDataBuffer(1), nullptr);
  ASSERT_NE(loader.getDataBuffer(2), nullptr);
  // Indexes outside the list are answered with a failed result or a null grid.
  EXPECT_EQ(loader.getResult(9).ok, 0);
  EXPECT_EQ(loader.getDataBuffer(-1), nullptr);
}

TEST_F(LoadDataTest, FailedFilesCarryTheirMessageKey) {
  struct Case {
    std::string path;
    const char* key;
  };
  // The literal is split after \xFC because the letters b and e are hex digits and would otherwise
  // be read as part of the escape.
  std::vector<Case> cases = {
      {Write("quote.db", "a\t\"open\n"), KVLOAD_MSG_BAD_QUOTING},
      {Write("latin1.db", "Drehzahl \xFC" "ber\n"), KVLOAD_MSG_BAD_ENCODING},
      {dir.string(), KVLOAD_MSG_UNREADABLE},  // a folder is no table file
      {(dir / "gone.db").string(), KVLOAD_MSG_MISSING},
  };
  for (const auto& c : cases) loader.addLoadFilePath(c.path);
  ASSERT_TRUE(loader.startWork());
  ASSERT_TRUE(rec.WaitDone(1));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    tagLoadResult r = loader.getResult(static_cast<int>(i));
    EXPECT_EQ(r.ok, 0) << cases[i].path;
    EXPECT_EQ(r.message, cases[i].key) << cases[i].path;
    EXPECT_EQ(loader.getDataBuffer(static_cast<int>(i)), nullptr);
  }
}

TEST_F(LoadDataTest, EmptyRunStillCompletes) {
  // With no files the run still announces its work, here 0, and then completes, so a caller
  // waiting for the end is not left hanging.
  ASSERT_TRUE(loader.startWork());
  ASSERT_TRUE(rec.WaitDone(1));
  EXPECT_EQ(rec.events, (std::vector<Event>{{KVLOAD_EVENT_WORK_ADDED, -1, 0}, {KVLOAD_EVENT_ALL_DONE, -1, 0}}));
}

TEST_F(LoadDataTest, ResultBufferClearAndASecondRun) {
  std::string a = Write("a.db", "A\n");
  loader.addLoadFilePath(a);
  ASSERT_TRUE(loader.startWork());
  ASSERT_TRUE(rec.WaitDone(1));
  // The entry is found by its path, and the caller's verdict replaces the loader's own success. An
  // unknown path is refused with false.
  EXPECT_TRUE(loader.setResultBuffer(a, false, "parser said no"));
  EXPECT_EQ(loader.getResult(0).message, "parser said no");
  EXPECT_EQ(loader.getResult(0).ok, 0);
  EXPECT_FALSE(loader.setResultBuffer("/no/such", true, "x"));

  loader.clearAllDataBuffer();
  EXPECT_EQ(loader.getFileCount(), 0);
  EXPECT_EQ(loader.getDataBuffer(0), nullptr);

  // After the thread ended a new run starts a new one; the list holds only the new file.
  loader.exitThread();
  std::string b = Write("b.db", "B\n");
  loader.addLoadFilePath(b);
  ASSERT_TRUE(loader.startWork());
  ASSERT_TRUE(rec.WaitDone(2));
  EXPECT_EQ(loader.getFileCount(), 1);
  EXPECT_EQ(loader.getResult(0).path, b);
  EXPECT_EQ(rec.seenFirstCell.back(), "B");
}

// The callback may hand back results and even clear the list or end the thread from inside.
struct ReentrantCallback {
  CKVLoadData* loader;
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  static void OnEvent(void* ctx, int event, int index, int) {
    auto* self = static_cast<ReentrantCallback*>(ctx);
    if (event == KVLOAD_EVENT_FILE_DONE) {
      tagLoadResult r = self->loader->getResult(index);
      self->loader->setResultBuffer(r.path, false, "checked");
      if (index == 0) {
        // This runs on the loader's thread while b.db is still in the list, so clearing and ending
        // must neither deadlock nor suppress the completion event.
        self->loader->clearAllDataBuffer();
        self->loader->exitThread();
      }
    }
    if (event == KVLOAD_EVENT_ALL_DONE) {
      std::lock_guard lock(self->mutex);
      self->done = true;
      self->cv.notify_all();
    }
  }
};

TEST_F(LoadDataTest, CallbackMayClearAndEndFromInside) {
  ReentrantCallback cb{&loader, {}, {}, false};
  loader.setCallBack(&ReentrantCallback::OnEvent, &cb);
  loader.addLoadFilePath(Write("a.db", "A\n"));
  loader.addLoadFilePath(Write("b.db", "B\n"));
  ASSERT_TRUE(loader.startWork());
  {
    std::unique_lock lock(cb.mutex);
    ASSERT_TRUE(cb.cv.wait_for(lock, std::chrono::seconds(20), [&] { return cb.done; }));
  }
  EXPECT_EQ(loader.getFileCount(), 0);  // cleared before the completion was reported
  // cb is a local of this test and dies before TearDown runs, so the thread has to be ended here.
  loader.exitThread();
}

}  // namespace
