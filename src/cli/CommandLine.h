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

enum class CliAction { link, check, help, version };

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
