/*
 * Builds the names of temporary files, reads the making process back out of such a name, and
 * removes the leftovers of ended runs. temporaryName() and temporaryMaker() are inverses on the
 * name's form. tidyFolderOnce() uses the maker's id and the platform layer to decide which entries
 * to delete.
 */
#include "TemporaryNames.h"

#include "PlatformFiles.h"

#include <chrono>
#include <mutex>
#include <random>
#include <set>

namespace FileReplaceDetail {
namespace {

constexpr std::string_view marker = ".tagloom-";
constexpr std::size_t randomLength = 6;
constexpr std::size_t longestName = 255;
constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool isLetterOrDigit(char c) { return alphabet.find(c) != std::string_view::npos; }

// One generator for all threads, seeded once from random_device and the steady clock; the mutex
// serialises drawing from it.
std::string randomPart() {
    static std::mutex mutex;
    static std::mt19937_64 generator = [] {
        std::random_device entropy;
        const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        std::seed_seq seed{entropy(), entropy(), static_cast<unsigned>(now), static_cast<unsigned>(now >> 32)};
        return std::mt19937_64(seed);
    }();
    std::string part(randomLength, ' ');
    const std::lock_guard lock(mutex);
    for (char& c : part) c = alphabet[generator() % alphabet.size()];
    return part;
}

}  // namespace

std::string temporaryName(std::string_view name, std::uint32_t process) {
    const std::string tail = std::string(marker) + std::to_string(process) + "-" + randomPart();
    // Keeps the whole within longestName: for process 4242 the tail is 9 + 4 + 1 + 6 = 20 bytes,
    // so room = 255 - 1 - 20 = 234 bytes of `name`.
    const std::size_t room = longestName - 1 - tail.size();
    std::string temporary(1, '.');
    temporary.append(name.substr(0, room)).append(tail);
    return temporary;
}

std::optional<std::uint32_t> temporaryMaker(std::string_view name) {
    // The shortest accepted form is 1 + 1 + 9 + 1 + 1 + 6 = 19 bytes: dot, one name byte, marker,
    // one digit, dash, six random characters.
    if (name.size() < 1 + 1 + marker.size() + 1 + 1 + randomLength || name[0] != '.') return std::nullopt;
    const std::string_view random = name.substr(name.size() - randomLength);
    for (char c : random)
        if (!isLetterOrDigit(c)) return std::nullopt;
    name.remove_suffix(randomLength);
    if (name.back() != '-') return std::nullopt;
    name.remove_suffix(1);
    std::uint64_t process = 0;
    std::size_t digits = 0;
    while (digits < name.size() && name[name.size() - 1 - digits] >= '0' && name[name.size() - 1 - digits] <= '9') ++digits;
    // A uint32 has at most 10 decimal digits; a 10-digit value above UINT32_MAX is refused below,
    // with no overflow since `process` is 64-bit.
    if (digits == 0 || digits > 10) return std::nullopt;
    const std::string_view number = name.substr(name.size() - digits);
    if (number.size() > 1 && number[0] == '0') return std::nullopt;
    for (char c : number) process = process * 10 + static_cast<unsigned>(c - '0');
    if (process > UINT32_MAX) return std::nullopt;
    name.remove_suffix(digits);
    if (!name.ends_with(marker) || name.size() < 1 + 1 + marker.size()) return std::nullopt;
    return static_cast<std::uint32_t>(process);
}

void tidyFolderOnce(const std::string& folder) {
    static std::mutex mutex;
    static std::set<std::string> tidied;
    {
        const std::lock_guard lock(mutex);
        // Marked before the scan and under the lock, so two threads asking for one folder scan it
        // once; the scan itself runs unlocked.
        if (!tidied.insert(folder).second) return;
    }
    const std::uint32_t self = currentProcess();
    for (const std::string& entry : folderEntries(folder)) {
        const std::optional<std::uint32_t> maker = temporaryMaker(entry);
        // Skips this process's own files and any whose maker still runs or cannot be shown gone.
        if (!maker || *maker == self || !processIsGone(*maker)) continue;
        const std::string path = inFolder(folder, entry);
        if (isOwnRegularFile(path)) removeFile(path);
    }
}

}  // namespace FileReplaceDetail
