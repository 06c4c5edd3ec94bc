#pragma once
// Work split over the machine's threads.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace LinkEngineDetail {

// How many threads to give a text of `bytes` bytes: `requested` if it is not 0, otherwise as
// many as the machine runs at once, but no more than one for each MiB: a thread costs about
// what scanning a few KiB does, and short texts are done before it would start.
std::size_t threadsFor(std::size_t bytes, std::size_t requested);

// Runs work(0) .. work(count - 1) on `threads` threads, the calling one among them, each
// taking the next index not yet taken, so that threads that get ahead take more; returns
// once all are done. If any throws, the indices not yet taken are left, and the first
// failure in index order is rethrown here after all threads have ended.
void runSideBySide(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& work);

// Calls work(from, to) for pieces that make up [begin, end), side by side on up to `threads`
// threads: up to four pieces a thread, each taken by the next thread free, so that a thread
// the machine holds up (or that meets more misses or fresh pages) holds up the others little;
// and no more than leave each at least `piece` items, since a thread's start costs tens of
// microseconds.
template <class Work>
void inPieces(std::size_t begin, std::size_t end, std::size_t threads, std::size_t piece, const Work& work) {
    const std::size_t pieces = std::clamp<std::size_t>((end - begin) / std::max<std::size_t>(piece, 1), 1, 4 * std::max<std::size_t>(threads, 1));
    if (pieces == 1 || threads <= 1) return work(begin, end);
    runSideBySide(pieces, threads, [&](std::size_t k) {
        work(begin + (end - begin) * k / pieces, begin + (end - begin) * (k + 1) / pieces);
    });
}

// The same on `threads` threads of their own, while the calling thread runs alongside():
// for a consumer of what the work makes, which it must let return once the work has failed
// (the work tells it). If alongside throws, no further index is taken, and its failure is
// the one rethrown once the threads have ended. Where no thread can be had, the work is
// done on the calling thread first.
void runAlongside(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& work,
                  const std::function<void()>& alongside);

// Makes pieces 0 .. count - 1 with make(i, piece) on `workers` threads of their own and hands
// each to use() on the calling thread, in order, while later ones are being made; at most
// `ahead` pieces are made and not yet used at any time. With no workers, makes and uses
// each in turn on the calling thread. If make or use throws, no further piece is used and
// the first failure is rethrown here once the workers have stopped.
void makeInOrder(std::size_t count, std::size_t workers, std::size_t ahead,
                 const std::function<void(std::size_t, std::string&)>& make,
                 const std::function<void(std::string_view)>& use);

}  // namespace LinkEngineDetail
