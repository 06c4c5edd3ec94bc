#pragma once
// tagloom-link's command line, parsed into settings without touching any file.
//
//   tagloom-link [options] [FILE...]
//
// Long options take their value as the next argument or after "=" ("--table t.dat",
// "--table=t.dat"); -o takes it as the next argument or joined ("-o out", "-oout"). "--"
// ends the options, and "-" as a FILE is standard input. An option given twice keeps the
// last value. --help and --version act as soon as they are met: an error further on is
// not reported.
#include "AnchorTemplate.h"
#include "LinkEngine.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

enum class CliAction { link, check, exportTable, help, version };

// How a table file is read: by its name's extension (".csv", ".json", else tagloom.dat's
// own format), or as --table-format says.
enum class TableFileFormat { byExtension, dat, csv, json };

// The order in which entries apply: the table's own (tagloom.dat: its last entry first, as
// the window shows it on top; CSV and JSON: the first row first), or longer keywords first,
// ties in the table's order.
enum class EntryOrder { table, longestFirst };

struct CliSettings {
    CliAction action = CliAction::link;
    std::vector<std::string> inputs;        // none: standard input
    std::optional<std::string> outputPath;  // -o: one file for all the output ("-": standard output)
    bool inPlace = false;                   // --in-place: each input rewritten with its own output
    std::string tablePath = "tagloom.dat";
    unsigned codePage = 0;  // 0: single-byte, or with --html UTF-8 for a UTF-8 page; utf8CodePage: UTF-8
    bool html = false;
    // --html's skipped elements: the default set (or the minimal one with --no-default-skip)
    // and the ones added by --skip and --skip-class.
    bool defaultSkip = true;
    std::vector<std::string> skipElements;  // lower case
    std::vector<std::string> skipClasses;
    LinkEngine::Options linking;  // ignoreCase, wholeWords and maxPerEntry (--max-per-keyword); no protected ranges
    std::size_t maxPerLink = LinkEngine::Options::unlimited;  // --max-per-link
    std::size_t maxLinks = LinkEngine::Options::unlimited;    // --max-links
    std::optional<std::string> anchorTemplate;  // --anchor, or the default anchor with the attributes below
    AnchorTemplate::Attributes anchorAttributes;  // --class, --rel, --target, --title

    // Which files: folders walked with -r, their files chosen by --include and --exclude.
    bool recursive = false;
    std::vector<std::string> includes;  // none: *.html and *.htm
    std::vector<std::string> excludes;
    bool followSymlinks = false;

    // Self-links: each file's own addresses, from its place under the site's root.
    std::optional<std::string> siteRoot;
    std::optional<std::string> baseUrl;

    TableFileFormat tableFormat = TableFileFormat::byExtension;
    EntryOrder order = EntryOrder::table;
    TableFileFormat exportFormat = TableFileFormat::dat;  // for CliAction::exportTable

    // Reporting.
    bool stats = false;
    bool listChanged = false;
    bool dryRun = false;
};

// The code page number that stands for UTF-8 (--encoding utf-8).
inline constexpr unsigned utf8CodePage = 65001;

struct ParsedCommandLine {
    CliSettings settings;
    std::string error;  // empty when the command line is good: "--codepage: \"x\" is not a number"
};

// `args` without the program's name.
ParsedCommandLine parseCommandLine(std::span<const std::string> args);

// The name under which standard input and output stand in arguments and messages.
inline constexpr std::string_view standardStreamArgument = "-";
