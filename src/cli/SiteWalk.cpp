/*
 * Turns the FILE arguments into the list of files to link, walking folders and expanding wildcard
 * arguments itself. expandInputs sorts each argument into one of these cases. walkFolder and
 * expandWildcard both drive a FolderWalk, which lists each folder by name, recurses where an enter
 * callback agrees and hands files to a take callback. partsOf splits a path at '/', and partsMatch
 * lines up the parts, letting "**" absorb any run of them. nameMatches handles '*', '?' and sets
 * within one name through setMatches.
 */
#include "SiteWalk.h"

#include "Files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> defaultIncludes = {"*.html", "*.htm"};

bool sameCharacter(char a, char b) {
#ifdef _WIN32
    // On Windows letters compare without case.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
#else
    return a == b;
#endif
}

// A set "[...]" at pattern[p] against c; p is moved behind the set. A "[" without its "]"
// stands for itself.
bool setMatches(std::string_view pattern, std::size_t& p, char c) {
    std::size_t q = p + 1;
    // A '!' or '^' right after '[' negates the set.
    const bool negated = q < pattern.size() && (pattern[q] == '!' || pattern[q] == '^');
    if (negated) ++q;
    const std::size_t first = q;
    bool found = false;
    // A ']' right after "[" or "[!" is a member, not the end of the set.
    for (; q < pattern.size() && (pattern[q] != ']' || q == first); ++q) {
        // A range needs a character after '-' that is not ']', so "[a-]" holds 'a' and '-'. The
        // ends of a range compare as unsigned bytes, with no case folding.
        if (q + 2 < pattern.size() && pattern[q + 1] == '-' && pattern[q + 2] != ']') {
            found = found || (static_cast<unsigned char>(c) >= static_cast<unsigned char>(pattern[q]) &&
                              static_cast<unsigned char>(c) <= static_cast<unsigned char>(pattern[q + 2]));
            q += 2;
        } else {
            found = found || sameCharacter(c, pattern[q]);
        }
    }
    if (q >= pattern.size()) {  // no "]": a plain "["
        // Only the '[' itself is used up, so "[ab" matches a literal '[' followed by "ab".
        ++p;
        return c == '[';
    }
    p = q + 1;
    return found != negated;
}

// One name against one part of a pattern (no "/" in either).
bool nameMatches(std::string_view pattern, std::string_view name) {
    // Backtracking matcher: starP and starN keep the pattern position after the last '*' and the
    // name position it was last tried from. On a mismatch the star takes one more character.
    // "*.html" against "a.b.html" keeps failing until the star has taken "a.b".
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = ++p;
            starN = n;
            continue;
        }
        if (p < pattern.size()) {
            std::size_t next = p;
            bool ok;
            if (pattern[p] == '[') {
                ok = setMatches(pattern, next, name[n]);
            } else {
                ok = pattern[p] == '?' || sameCharacter(pattern[p], name[n]);
                next = p + 1;
            }
            if (ok) {
                p = next;
                ++n;
                continue;
            }
        }
        if (starP == std::string_view::npos) return false;
        p = starP;
        n = ++starN;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::vector<std::string_view> partsOf(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        // Empty parts and "." are dropped, so "a//./b" splits like "a/b".
        if (!part.empty() && part != ".") parts.push_back(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

bool partsMatch(std::span<const std::string_view> pattern, std::span<const std::string_view> path) {
    if (pattern.empty()) return path.empty();
    if (pattern.front() == "**") {
        for (std::size_t skip = 0; skip <= path.size(); ++skip)
            if (partsMatch(pattern.subspan(1), path.subspan(skip))) return true;
        return false;
    }
    return !path.empty() && nameMatches(pattern.front(), path.front()) && partsMatch(pattern.subspan(1), path.subspan(1));
}

// The path with "/" between its parts, as patterns are written.
std::string portable(std::string path) {
#ifdef _WIN32
    std::ranges::replace(path, '\\', '/');
#endif
    return path;
}

bool hasWildcard(std::string_view s) { return s.find_first_of("*?[") != std::string_view::npos; }

[[noreturn]] void fail(const std::string& name, const std::string& reason) { throw CliError(name + ": " + reason); }

std::string joined(const std::vector<std::string>& patterns) {
    std::string all;
    for (const std::string& p : patterns) all += (all.empty() ? "" : ", ") + p;
    return all;
}

// Walks a folder, calling take(relative path) for each file that `wanted` accepts and
// entering each folder that `enter` accepts, in name order.
class FolderWalk {
public:
    FolderWalk(const std::string& top, bool followSymlinks) : top_(top), followSymlinks_(followSymlinks) {}

    template <class Enter, class Take>
    void walk(const fs::path& folder, const std::string& relative, Enter&& enter, Take&& take) {
        std::error_code ec;
        if (followSymlinks_) {  // a link back to a folder being walked would never end
            const fs::path real = fs::canonical(folder, ec);
            // A folder is recorded by its canonical path while it is walked and erased after. A
            // link back into a folder still open is skipped, but a folder reached twice one after
            // the other is walked twice.
            if (!ec && !walking_.insert(real.string()).second) return;
        }
        std::vector<fs::directory_entry> entries;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
        // A folder that cannot be listed fails the whole run, named by its path under the top
        // folder.
        if (ec) fail(portable((fs::path(top_) / relative).string()), "cannot read the folder: " + ec.message());
        // Sorting by name makes the order the same whatever order the system lists entries in.
        std::ranges::sort(entries, [](const fs::directory_entry& a, const fs::directory_entry& b) {
            return a.path().filename().string() < b.path().filename().string();
        });
        for (const fs::directory_entry& entry : entries) {
            const std::string name = entry.path().filename().string();
            const std::string path = relative.empty() ? name : relative + "/" + name;
            std::error_code typeError;
            // Errors from the type checks are not reported; an entry whose type cannot be read is
            // neither entered nor taken.
            const bool isLink = entry.is_symlink(typeError);
            if (entry.is_directory(typeError)) {
                // A link to a folder is entered only when followSymlinks_ is set; a link to a
                // regular file is taken either way.
                if ((!isLink || followSymlinks_) && enter(path)) walk(entry.path(), path, enter, take);
            } else if (entry.is_regular_file(typeError)) {
                take(path);
            }
        }
        if (followSymlinks_) walking_.erase(fs::canonical(folder, ec).string());
    }

private:
    std::string top_;
    bool followSymlinks_;
    std::set<std::string> walking_;
};

std::string under(const std::string& folder, const std::string& relative) {
    // No prefix is added for "." or an empty folder, so those paths stay as walked.
    if (folder.empty() || folder == ".") return relative;
    const char last = folder.back();
    return folder + (last == '/' || last == '\\' ? "" : "/") + relative;
}

void walkFolder(const CliSettings& s, const std::string& folder, std::vector<std::string>& files) {
    const std::vector<std::string>& includes = s.includes.empty() ? defaultIncludes : s.includes;
    auto excluded = [&](const std::string& path) {
        return std::ranges::any_of(s.excludes, [&](const std::string& p) { return globMatches(p, path); });
    };
    const std::size_t before = files.size();
    // Excluded folders are not entered, so nothing below them is taken.
    FolderWalk(folder, s.followSymlinks).walk(folder, "", [&](const std::string& path) { return !excluded(path); },
                                              [&](const std::string& path) {
        if (!excluded(path) && std::ranges::any_of(includes, [&](const std::string& p) { return globMatches(p, path); }))
            files.push_back(under(folder, path));
    });
    // Only files added by this walk count, not those from earlier arguments.
    if (files.size() == before)
        fail(folder, "no file in this folder matches --include " + joined(includes) +
                         (s.excludes.empty() ? "" : " and no --exclude " + joined(s.excludes)));
}

// An argument with wildcards: the folder before the first part that has one, walked as far
// as the pattern reaches.
void expandWildcard(const CliSettings& s, const std::string& argument, std::vector<std::string>& files) {
    const std::string pattern = portable(argument);
    std::size_t fixedEnd = 0;  // the folder part without wildcards, up to its last "/"
    for (std::size_t slash = pattern.find('/'); slash != std::string::npos && !hasWildcard(pattern.substr(0, slash));
         slash = pattern.find('/', slash + 1))
        fixedEnd = slash + 1;
    // The folder is cut from the argument as written; portable replaces characters one for one, so
    // fixedEnd holds there too.
    const std::string folder = fixedEnd == 0 ? std::string(".") : argument.substr(0, fixedEnd);
    const std::string rest = pattern.substr(fixedEnd);
    const std::vector<std::string_view> restParts = partsOf(rest);
    const bool anyDepth = std::ranges::find(restParts, "**") != restParts.end();
    std::error_code ec;
    if (fs::is_directory(folder, ec)) {
        FolderWalk(folder, s.followSymlinks).walk(folder, "",
            [&](const std::string& path) { return anyDepth || partsOf(path).size() < restParts.size(); },
            [&](const std::string& path) {
                // With no fixed folder the walk starts at ".", and files are listed without a "./"
                // in front.
                if (partsMatch(restParts, partsOf(path))) files.push_back(fixedEnd == 0 ? path : under(folder, path));
            });
    }
}

}  // namespace

bool globMatches(std::string_view pattern, std::string_view relativePath) {
    const std::string portablePattern = portable(std::string(pattern)), portablePath = portable(std::string(relativePath));
    const std::vector<std::string_view> path = partsOf(portablePath);
    // A pattern without '/' is tested against the last part only, so it matches a name at any
    // depth.
    if (portablePattern.find('/') == std::string::npos)
        return !path.empty() && nameMatches(portablePattern, path.back());
    return partsMatch(partsOf(portablePattern), path);
}

std::vector<std::string> expandInputs(const CliSettings& s) {
    std::vector<std::string> files;
    for (const std::string& argument : s.inputs) {
        std::error_code ec;
        // "-" gets an empty status, so it counts as neither folder nor existing file; it holds no
        // wildcard and is kept as given.
        const fs::file_status status = argument == standardStreamArgument ? fs::file_status() : fs::status(argument, ec);
        if (fs::is_directory(status)) {
            if (!s.recursive) fail(argument, "is a folder (give -r to link the files in it)");
            walkFolder(s, argument, files);
        } else if (!fs::exists(status) && !fs::is_symlink(fs::symlink_status(argument, ec)) && hasWildcard(argument)) {
            const std::size_t before = files.size();
            expandWildcard(s, argument, files);
            if (files.size() == before) fail(argument, "no file matches");
        } else {
            files.push_back(argument);
        }
    }
    return files;
}
