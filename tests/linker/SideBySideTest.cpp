// Work on several threads: pieces made on workers are used in order, never too many at once,
// and a failure on either side stops the work and comes back to the caller.
#include "SideBySide.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using LinkEngineDetail::inPieces;
using LinkEngineDetail::makeInOrder;
using LinkEngineDetail::runAlongside;
using LinkEngineDetail::runSideBySide;

TEST(MakeInOrder, UsesEveryPieceInOrderWithFewWaiting) {
    for (const std::size_t workers : {0, 1, 3}) {
        constexpr std::size_t count = 200, ahead = 2;
        std::atomic<std::size_t> made{0};
        std::size_t used = 0;
        makeInOrder(
            count, workers, ahead,
            [&](std::size_t i, std::string& piece) {
                piece = std::to_string(i);
                ++made;
            },
            [&](std::string_view piece) {
                EXPECT_EQ(piece, std::to_string(used)) << workers << " workers";
                EXPECT_LE(made.load(), used + 1 + ahead) << "made ahead of use";
                ++used;
            });
        EXPECT_EQ(used, count);
    }
}

TEST(MakeInOrder, FailureWhileMakingStopsTheUse) {
    for (const std::size_t workers : {0, 2}) {
        std::vector<std::string> used;
        auto make = [](std::size_t i, std::string& piece) {
            if (i == 5) throw std::runtime_error("cannot make 5");
            piece = std::to_string(i);
        };
        EXPECT_THROW(makeInOrder(50, workers, 3, make, [&](std::string_view p) { used.emplace_back(p); }),
                     std::runtime_error);
        // What was used before the failure, in order, and never the pieces after it.
        ASSERT_LE(used.size(), 5u) << workers << " workers";
        for (std::size_t i = 0; i < used.size(); ++i) EXPECT_EQ(used[i], std::to_string(i)) << workers << " workers";
    }
}

TEST(MakeInOrder, FailureWhileUsingStopsTheWorkers) {
    std::atomic<std::size_t> made{0};
    auto make = [&](std::size_t, std::string& piece) {
        piece.assign(1, 'x');
        ++made;
    };
    EXPECT_THROW(makeInOrder(1000, 2, 4, make, [](std::string_view) { throw std::runtime_error("disk full"); }),
                 std::runtime_error);
    EXPECT_LE(made.load(), 1u + 4u);
}

TEST(RunSideBySide, RunsEachIndexOnceAndRethrowsTheFirstFailure) {
    for (const std::size_t threads : {1, 3}) {
        std::vector<std::atomic<int>> runs(20);
        runSideBySide(runs.size(), threads, [&](std::size_t i) { ++runs[i]; });
        for (const auto& r : runs) EXPECT_EQ(r.load(), 1) << threads << " threads";

        try {
            runSideBySide(6, threads, [](std::size_t i) {
                std::string what = "part ";
                what += std::to_string(i);
                if (i >= 2) throw std::runtime_error(what);
            });
            ADD_FAILURE() << "no failure came back";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "part 2") << threads << " threads";
        }
    }
}

// The pieces cover the range once, none of them empty or under the smallest piece asked for
// (but where the range is smaller), whatever the threads.
TEST(InPieces, CoverTheRangeOnceInPiecesNotTooSmall) {
    struct Case {
        std::size_t begin, end, threads, piece;
    };
    for (const Case c : {Case{5, 6, 4, 1}, Case{0, 100, 1, 1}, Case{3, 1003, 2, 1}, Case{3, 1003, 3, 100}, Case{0, 7, 4, 3},
                         Case{10, 10, 2, 1}}) {
        SCOPED_TRACE(testing::Message() << c.begin << ".." << c.end << " threads " << c.threads << " piece " << c.piece);
        std::vector<std::atomic<int>> covered(c.end);
        std::atomic<std::size_t> pieces{0}, smallest{c.end};
        inPieces(c.begin, c.end, c.threads, c.piece, [&](std::size_t from, std::size_t to) {
            ++pieces;
            for (std::size_t i = from; i < to; ++i) ++covered[i];
            for (std::size_t seen = smallest; to - from < seen && !smallest.compare_exchange_weak(seen, to - from);) {
            }
        });
        for (std::size_t i = 0; i < c.end; ++i) EXPECT_EQ(covered[i].load(), i >= c.begin ? 1 : 0) << i;
        if (pieces > 1) {
            EXPECT_GE(smallest.load(), c.piece);
        }
        EXPECT_LE(pieces.load(), 4 * c.threads);
    }
}

// The calling thread runs alongside() while the work runs on threads of their own; a failure
// on either side comes back, and one alongside stops the work.
TEST(RunAlongside, WorkOnOtherThreadsWhileTheCallerRuns) {
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::atomic<int>> runs(40);
    std::atomic<bool> onCaller{false};
    bool ran = false;
    runAlongside(runs.size(), 2, [&](std::size_t i) {
        ++runs[i];
        if (std::this_thread::get_id() == caller) onCaller = true;
    }, [&] { ran = std::this_thread::get_id() == caller; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(onCaller.load());
    for (const auto& r : runs) EXPECT_EQ(r.load(), 1);

    std::atomic<std::size_t> done{0};
    EXPECT_THROW(runAlongside(1000, 2, [&](std::size_t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++done;
    }, [] { throw std::runtime_error("disk full"); }), std::runtime_error);
    EXPECT_LT(done.load(), 1000u);

    bool alongsideReturned = false;
    EXPECT_THROW(runAlongside(10, 2, [](std::size_t i) { if (i == 3) throw std::runtime_error("part 3"); },
                              [&] { alongsideReturned = true; }),
                 std::runtime_error);
    EXPECT_TRUE(alongsideReturned);
}

}  // namespace
