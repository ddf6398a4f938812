/*
 * Tests record and database locks. A record lock is held by storing the record's length negative
 * in the .mst file, so every handle and every process sees it. MFN 0 stands for the database,
 * whose data-entry count and write lock live in the control record. The fixture writes 100 records
 * and opens them. Its helpers read a stored length, and write the write-lock word straight into
 * the file, so tests can check and set that state on disk. The last test forks processes that
 * contend for the same locks and count overlaps in shared memory.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>

#include "mst_layout.h"
#include "test_database.h"
#include "vesko32.h"

namespace {

using vesko::test::TempDir;

using Handle = vesko::test::MstPtr;

class RecordLocks : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<vesko::Record> records;
        for (int i = 1; i <= 100; ++i) records.push_back(vesko::test::makeRecord({{1, "r" + std::to_string(i)}}));
        vesko::test::writeDatabase(db, records);
        h.reset(isisinitmst(db.c_str(), 2));
        ASSERT_TRUE(h);
        ASSERT_EQ(isismaxmfn(h.get()), 101);
    }
    // The stored record_length of mfn, sign and all.
    int storedLength(int mfn) {
        MstHandle* probe = h.get();
        bool deleted;
        std::int64_t position;
        // locateRecord gives the record's file position. Its record_length is the 16-bit value 4
        // bytes in.
        EXPECT_EQ(vesko::locateRecord(probe, mfn, &deleted, &position), VESKO_OK);
        unsigned char raw[2];
        EXPECT_TRUE(vesko::readExact(probe->mst_file, raw, 2, position + 4));
        return vesko::getI16(raw);
    }
    void setWriteLock(int value) {
        unsigned char raw[4];
        vesko::putI32(raw, value);
        // The write lock is the 32-bit word at byte 28 of the .mst file.
        ASSERT_TRUE(vesko::writeExact(h->mst_file, raw, 4, 28));
    }
    TempDir dir;
    std::string db = dir.path("db");
    Handle h;
};

TEST_F(RecordLocks, RecordLockLivesInTheStoredLength) {
    int length = storedLength(7);
    ASSERT_GT(length, 0);
    // Taking the lock also reads the record into the record area.
    EXPECT_EQ(isisrlock(h.get(), 7), 0);
    EXPECT_EQ(isismfn(h.get()), 7);
    EXPECT_STREQ(isisfield(h.get(), 1, nullptr), "r7");
    EXPECT_EQ(storedLength(7), -length);
    EXPECT_EQ(isisrecord(h.get(), 7), 0);  // readers ignore the lock

    // A second handle on the same database sees and changes the same stored lengths.
    Handle other(isisinitmst(db.c_str(), 2));
    ASSERT_EQ(isisrecord(h.get(), 8), 0);
    EXPECT_EQ(isisrlock(other.get(), 7), -2);  // seen by every handle
    EXPECT_EQ(isisrlock(h.get(), 7), -2);
    EXPECT_EQ(isismfn(h.get()), 8);  // a refused lock leaves the record area alone
    EXPECT_EQ(isisrunlock(other.get(), 7), 0);
    // The first unlock, from the other handle, already released the lock, so unlocking an unlocked
    // record returns 3.
    EXPECT_EQ(isisrunlock(h.get(), 7), 3);
    EXPECT_EQ(storedLength(7), length);

    ASSERT_EQ(isisdelete(h.get(), 9), 0);
    EXPECT_EQ(isisrlock(h.get(), 9), 1);  // a logically deleted record is locked and read
    EXPECT_EQ(isisrunlock(h.get(), 9), 0);
    const int32_t gone[] = {10};
    // After isisxrfdoctor is given MFN 10, locking and unlocking it both return 2.
    ASSERT_EQ(isisxrfdoctor(h.get(), gone, 1), 0);
    EXPECT_EQ(isisrlock(h.get(), 10), 2);
    EXPECT_EQ(isisrunlock(h.get(), 10), 2);
    // An MFN below 0, or at the maximum MFN of 101, is refused with -1 by both calls.
    for (int mfn : {-1, 101}) {
        EXPECT_EQ(isisrlock(h.get(), mfn), -1);
        EXPECT_EQ(isisrunlock(h.get(), mfn), -1);
    }
}

TEST_F(RecordLocks, DatabaseLocks) {
    int32_t write = -1, entry = -1;
    // The data-entry lock is counted: two takes leave entry at 2, two releases bring it to 0, and
    // a third release returns 1.
    EXPECT_EQ(isisrlock(h.get(), 0), 0);
    EXPECT_EQ(isisrlock(h.get(), 0), 0);
    isislockinfo(h.get(), &write, &entry);
    EXPECT_EQ(write, 0);
    EXPECT_EQ(entry, 2);
    EXPECT_EQ(isisrunlock(h.get(), 0), 0);
    EXPECT_EQ(isisrunlock(h.get(), 0), 0);
    EXPECT_EQ(isisrunlock(h.get(), 0), 1);

    // With the write word set, a record lock returns -2 and the data-entry lock returns -1, and
    // the stored lengths stay untouched.
    setWriteLock(1);
    int length = storedLength(3);
    EXPECT_EQ(isisrlock(h.get(), 3), -2);
    EXPECT_EQ(isisrlock(h.get(), 0), -1);
    EXPECT_EQ(isisrunlock(h.get(), 0), 0);  // nothing done while the write lock is held
    EXPECT_EQ(storedLength(3), length);
    EXPECT_EQ(isisrlock(h.get(), 0), -1);

    // isisunlock clears both the write lock and the data-entry count.
    EXPECT_EQ(isisunlock(h.get()), 0);
    isislockinfo(h.get(), &write, &entry);
    EXPECT_EQ(write, 0);
    EXPECT_EQ(entry, 0);
    EXPECT_EQ(isismaxmfn(h.get()), 101);  // the rest of the control record is kept
}

// Eight processes take and release the same 100 record locks and the data-entry lock
// at once. A counter per record in shared memory tells whether two ever held one.
TEST_F(RecordLocks, ExactlyOneOfManyProcessesWins) {
    // The MFN steps by 7, which shares no factor with 100, so each process visits all 100 records
    // every 100 attempts; process 3 at attempt 2, for example, takes (14 + 3) % 100 + 1 = 18.
    constexpr int kProcesses = 8, kAttempts = 1000, kRecords = 100;
    struct Shared {
        std::atomic<int> holders[kRecords + 1];
        std::atomic<int> overlaps, unmatched, locksTaken;
    };
    // The mapping is shared and made before the forks, so parent and children update the same
    // counters. Placement new starts them at zero.
    void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    auto* shared = new (memory) Shared{};

    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            MstHandle* mine = isisinitmst(db.c_str(), 2);
            for (int i = 0; i < kAttempts && mine; ++i) {
                int mfn = (i * 7 + p) % kRecords + 1;
                if (isisrlock(mine, mfn) == 0) {
                    shared->locksTaken++;
                    // holders counts the processes that hold the record now, so any value above
                    // one means two held it at once.
                    if (++shared->holders[mfn] > 1) shared->overlaps++;
                    sched_yield();  // hold it a moment, so that an overlap would show
                    --shared->holders[mfn];
                    if (isisrunlock(mine, mfn) != 0) shared->unmatched++;
                }
                // The data-entry lock is taken and released in every round, and a release that
                // fails after a successful take is counted.
                if (isisrlock(mine, 0) == 0 && isisrunlock(mine, 0) != 0) shared->unmatched++;
            }
            isisclosemst(mine);
            // _exit ends the child without running the parent's atexit handlers or test teardown.
            // Status 1 reports a handle that did not open.
            _exit(mine ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(shared->overlaps.load(), 0);
    EXPECT_EQ(shared->unmatched.load(), 0);
    EXPECT_GT(shared->locksTaken.load(), 0);
    int32_t write = -1, entry = -1;
    isislockinfo(h.get(), &write, &entry);
    // Every data-entry take was released, so the count is back to zero.
    EXPECT_EQ(entry, 0);
    // A positive stored length for every record means no lock was left behind.
    for (int mfn = 1; mfn <= kRecords; ++mfn) EXPECT_GT(storedLength(mfn), 0) << mfn;
    munmap(memory, sizeof(Shared));
}

}  // namespace
