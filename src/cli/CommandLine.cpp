/*
 * Turns the argument list into settings, or into the first error message. Parser reads the
 * arguments in order: takeArgument separates inputs from options and looks the option up in
 * optionSpecs by its long or short name. takeOption then passes the option's value, joined or
 * taken from the next argument, to that option's handler, which writes the settings or calls fail.
 * Parsing stops at the first error or at --help or --version. Otherwise checkCombinations then
 * checks rules that involve several options and builds the anchor template from --class, --rel,
 * --target and --title.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

namespace {

// The ANSI code pages that --codepage accepts: the four double-byte ones, whose lead bytes
// the linker knows, and the single-byte Windows code pages, in which every byte is a
// character, and 65001, UTF-8. Any other number (54936 and the like) would be linked as if
// it were single-byte, which is wrong for them, so it is refused.
bool isSupportedCodePage(unsigned cp) {
    static constexpr unsigned doubleByte[] = {932, 936, 949, 950};
    return std::ranges::find(doubleByte, cp) != std::end(doubleByte) || cp == 874 || (cp >= 1250 && cp <= 1258) ||
           cp == utf8CodePage;
}

// A non-negative decimal number, digits only.
template <class Number>
std::optional<Number> parseNumber(std::string_view text) {
    Number n{};
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, n);
    // Emptiness is tested before front() is read. The leading-digit test refuses signs and white
    // space, stop != end refuses trailing bytes such as "12x", and failure catches numbers too
    // large for Number.
    if (text.empty() || failure != std::errc() || stop != end || !std::isdigit(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    return n;
}

// Built by appending: GCC 12 warns wrongly (-Wrestrict) about "\"" + text + "\"" when optimising.
std::string quoted(std::string_view text) {
    std::string q = "\"";
    q.append(text).push_back('"');
    return q;
}

class Parser;

// One option: its long name, its short name if any, whether it takes a value, and what it
// does to the settings. A handler that finds the value bad reports it through fail().
struct OptionSpec {
    std::string_view longName;
    std::string_view shortName;
    bool takesValue;
    // A plain function pointer keeps optionSpecs constexpr, so each handler must be a free
    // function or a lambda with no capture.
    void (*apply)(Parser& parser, std::string_view name, std::string_view value);
};

class Parser {
public:
    explicit Parser(std::span<const std::string> args) : args_(args) {}

    // A failure also ends the loop, so no argument after a bad one is read. After --help or
    // --version the combinations are not checked, so "--help --in-place" still shows the help.
    ParsedCommandLine run() {
        while (next_ < args_.size() && result_.error.empty() && !finished_) takeArgument(args_[next_++]);
        if (result_.error.empty() && !finished_) checkCombinations();
        // The result is moved out, so one Parser serves one run.
        return std::move(result_);
    }

    CliSettings& settings() { return result_.settings; }

    void fail(std::string message) {
        // Only the first message is kept, and a non-empty message is what ends the argument loop.
        if (result_.error.empty()) result_.error = std::move(message);
    }

    // --help and --version end the parsing: whatever follows does not matter.
    void finish(CliAction action) {
        settings().action = action;
        finished_ = true;
    }

private:
    void takeArgument(std::string_view arg);
    void takeOption(const OptionSpec& spec, std::string_view name, std::optional<std::string_view> joinedValue);
    void checkCombinations();

    std::span<const std::string> args_;
    // This is the index of the next unread argument. takeOption advances it when it takes the
    // value from a separate argument.
    std::size_t next_ = 0;
    // Set by "--": every later argument is an input, even one that starts with "-".
    bool optionsEnded_ = false;
    bool finished_ = false;
    ParsedCommandLine result_;
};

void setCodePage(Parser& p, std::string_view name, std::string_view value) {
    const auto cp = parseNumber<unsigned>(value);
    if (!cp)
        p.fail(std::string(name) + ": " + quoted(value) + " is not a number");
    else if (!isSupportedCodePage(*cp))
        p.fail(std::string(name) + ": " + quoted(value) + " is not a supported code page (932, 936, 949, 950, 874, 1250 to 1258, 65001)");
    else
        p.settings().codePage = *cp;
}

void setEncoding(Parser& p, std::string_view name, std::string_view value) {
    std::string lower(value);
    // Matching ignores case, and converting through unsigned char keeps bytes above 127 valid for
    // std::tolower. Like --codepage, this sets codePage, so whichever of the two comes last wins.
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "utf-8" || lower == "utf8")
        p.settings().codePage = utf8CodePage;
    else
        p.fail(std::string(name) + ": " + quoted(value) + " is not a supported encoding (utf-8; --codepage N for the others)");
}

// --max-per-keyword, --max-per-link, --max-links: a count.
template <std::size_t CliSettings::*Count>
void setCount(Parser& p, std::string_view name, std::string_view value) {
    // Count names the CliSettings field, so one function serves each count option that sits
    // directly in CliSettings.
    if (const auto n = parseNumber<std::size_t>(value))
        p.settings().*Count = *n;
    else
        p.fail(std::string(name) + ": " + quoted(value) + " is not a number");
}

void setMaxPerKeyword(Parser& p, std::string_view name, std::string_view value) {
    // maxPerEntry sits inside linking, which a pointer to a member of CliSettings cannot reach, so
    // this count has its own setter.
    if (const auto n = parseNumber<std::size_t>(value))
        p.settings().linking.maxPerEntry = *n;
    else
        p.fail(std::string(name) + ": " + quoted(value) + " is not a number");
}

template <std::optional<std::string> AnchorTemplate::Attributes::*Attribute>
void setAttribute(Parser& p, std::string_view, std::string_view value) {
    // The value is stored as given, even when empty. withAttributes escapes it later.
    p.settings().anchorAttributes.*Attribute = std::string(value);
}

// --skip h1,h2,nav: element names, added to the skipped ones; spaces around a name are
// dropped ("h1, h2").
void addSkippedElements(Parser& p, std::string_view name, std::string_view value) {
    // Running up to and including size() also visits the piece after the last comma, so "h1," and
    // an empty value both fail. "h1, H2" adds "h1" and "h2".
    for (std::size_t at = 0; at <= value.size();) {
        const std::size_t comma = std::min(value.find(',', at), value.size());
        std::string_view item = value.substr(at, comma - at);
        while (!item.empty() && std::isspace(static_cast<unsigned char>(item.front()))) item.remove_prefix(1);
        while (!item.empty() && std::isspace(static_cast<unsigned char>(item.back()))) item.remove_suffix(1);
        std::string element(item);
        // Names before the empty one have already been added, but the failure stops the parsing.
        if (element.empty()) return p.fail(std::string(name) + ": " + quoted(value) + " holds an empty element name");
        std::ranges::transform(element, element.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        p.settings().skipElements.push_back(std::move(element));
        at = comma + 1;
    }
}

void addSkippedClass(Parser& p, std::string_view name, std::string_view value) {
    if (value.empty()) return p.fail(std::string(name) + ": the class name is empty");
    // Class names keep their case and are not split at commas.
    p.settings().skipClasses.emplace_back(value);
}

std::optional<TableFileFormat> formatNamed(std::string_view name) {
    // Names must match exactly, so "CSV" is refused.
    if (name == "dat") return TableFileFormat::dat;
    if (name == "csv") return TableFileFormat::csv;
    if (name == "json") return TableFileFormat::json;
    return std::nullopt;
}

void setTableFormat(Parser& p, std::string_view name, std::string_view value) {
    if (const auto format = formatNamed(value))
        p.settings().tableFormat = *format;
    else
        p.fail(std::string(name) + ": " + quoted(value) + " is not a table format (dat, csv, json)");
}

void setExportTable(Parser& p, std::string_view name, std::string_view value) {
    if (const auto format = formatNamed(value)) {
        // Setting the action here means that whichever of --check and --export-table comes last
        // wins.
        p.settings().action = CliAction::exportTable;
        p.settings().exportFormat = *format;
    } else {
        p.fail(std::string(name) + ": " + quoted(value) + " is not a table format (dat, csv, json)");
    }
}

void setOrder(Parser& p, std::string_view name, std::string_view value) {
    if (value == "table")
        p.settings().order = EntryOrder::table;
    else if (value == "longest-first")
        p.settings().order = EntryOrder::longestFirst;
    else
        p.fail(std::string(name) + ": " + quoted(value) + " is not an order (table, longest-first)");
}

void setNonEmpty(Parser& p, std::string_view name, std::string_view value, std::optional<std::string>& into) {
    if (value.empty())
        p.fail(std::string(name) + " needs a value that is not empty");
    else
        into = std::string(value);
}

// Searched in this order by exact long or short name. Options that take no value are applied with
// an empty value.
constexpr OptionSpec optionSpecs[] = {
    {"--table", "", true, [](Parser& p, auto, std::string_view v) { p.settings().tablePath = v; }},
    {"--output", "-o", true, [](Parser& p, auto, std::string_view v) { p.settings().outputPath = std::string(v); }},
    {"--in-place", "", false, [](Parser& p, auto, auto) { p.settings().inPlace = true; }},
    {"--codepage", "", true, setCodePage},
    {"--html", "", false, [](Parser& p, auto, auto) { p.settings().html = true; }},
    {"--skip", "", true, addSkippedElements},
    {"--skip-class", "", true, addSkippedClass},
    {"--no-default-skip", "", false, [](Parser& p, auto, auto) { p.settings().defaultSkip = false; }},
    {"--whole-words", "", false, [](Parser& p, auto, auto) { p.settings().linking.wholeWords = true; }},
    {"--ignore-case", "", false, [](Parser& p, auto, auto) { p.settings().linking.ignoreCase = true; }},
    {"--max-per-keyword", "", true, setMaxPerKeyword},
    {"--max-per-link", "", true, setCount<&CliSettings::maxPerLink>},
    {"--max-links", "", true, setCount<&CliSettings::maxLinks>},
    {"--encoding", "", true, setEncoding},
    {"--anchor", "", true, [](Parser& p, auto, std::string_view v) { p.settings().anchorTemplate = std::string(v); }},
    {"--class", "", true, setAttribute<&AnchorTemplate::Attributes::cssClass>},
    {"--rel", "", true, setAttribute<&AnchorTemplate::Attributes::rel>},
    {"--target", "", true, setAttribute<&AnchorTemplate::Attributes::target>},
    {"--title", "", true, setAttribute<&AnchorTemplate::Attributes::title>},
    {"--check", "", false, [](Parser& p, auto, auto) { p.settings().action = CliAction::check; }},
    {"--recursive", "-r", false, [](Parser& p, auto, auto) { p.settings().recursive = true; }},
    {"--include", "", true, [](Parser& p, auto, std::string_view v) { p.settings().includes.emplace_back(v); }},
    {"--exclude", "", true, [](Parser& p, auto, std::string_view v) { p.settings().excludes.emplace_back(v); }},
    {"--follow-symlinks", "", false, [](Parser& p, auto, auto) { p.settings().followSymlinks = true; }},
    {"--site-root", "", true, [](Parser& p, std::string_view n, std::string_view v) { setNonEmpty(p, n, v, p.settings().siteRoot); }},
    {"--base-url", "", true, [](Parser& p, std::string_view n, std::string_view v) { setNonEmpty(p, n, v, p.settings().baseUrl); }},
    {"--table-format", "", true, setTableFormat},
    {"--order", "", true, setOrder},
    {"--export-table", "", true, setExportTable},
    {"--stats", "", false, [](Parser& p, auto, auto) { p.settings().stats = true; }},
    {"--list-changed", "", false, [](Parser& p, auto, auto) { p.settings().listChanged = true; }},
    {"--dry-run", "", false, [](Parser& p, auto, auto) { p.settings().dryRun = true; }},
    {"--help", "-h", false, [](Parser& p, auto, auto) { p.finish(CliAction::help); }},
    {"--version", "", false, [](Parser& p, auto, auto) { p.finish(CliAction::version); }},
};

void Parser::takeArgument(std::string_view arg) {
    // The standard-stream argument counts as an input even though it starts with "-".
    if (optionsEnded_ || arg == standardStreamArgument || !arg.starts_with('-')) {
        settings().inputs.emplace_back(arg);
        return;
    }
    if (arg == "--") {
        optionsEnded_ = true;
        return;
    }
    if (arg.starts_with("--")) {  // --name or --name=value
        const std::size_t equals = arg.find('=');
        // The name stops at the first "=". "--output=" gives an empty joined value, which --output
        // keeps but --site-root refuses.
        const std::string_view name = arg.substr(0, equals);
        for (const OptionSpec& spec : optionSpecs)
            if (spec.longName == name)
                return takeOption(spec, name, equals == std::string_view::npos ? std::nullopt : std::optional(arg.substr(equals + 1)));
        return fail("unknown option " + quoted(name));
    }
    // -x, or -xVALUE for an option that takes a value
    const std::string_view name = arg.substr(0, 2);
    // Only the first two bytes name a short option, and the rest is its value. An option that
    // takes no value must stand alone: "-ofile" is -o with "file", but "-rx" matches nothing and
    // is reported whole as unknown.
    for (const OptionSpec& spec : optionSpecs)
        if (spec.shortName == name && (spec.takesValue || arg.size() == 2))
            return takeOption(spec, name, arg.size() == 2 ? std::nullopt : std::optional(arg.substr(2)));
    fail("unknown option " + quoted(arg));
}

void Parser::takeOption(const OptionSpec& spec, std::string_view name, std::optional<std::string_view> joinedValue) {
    if (!spec.takesValue) {
        // "--html=1" is refused rather than having its value ignored.
        if (joinedValue) return fail(std::string(name) + " takes no value");
        return spec.apply(*this, name, {});
    }
    if (joinedValue) return spec.apply(*this, name, *joinedValue);
    if (next_ == args_.size()) return fail(std::string(name) + " needs a value");
    // The next argument is taken as the value whatever it looks like, so "--anchor -x" sets the
    // template to "-x".
    spec.apply(*this, name, args_[next_++]);
}

void Parser::checkCombinations() {
    CliSettings& s = settings();
    if (s.anchorAttributes.any()) {
        if (s.anchorTemplate) return fail("--anchor and --class, --rel, --target or --title cannot be used together");
        // The template built here is checked below just like one given with --anchor.
        s.anchorTemplate = AnchorTemplate::withAttributes(s.anchorAttributes);
    }
    if (s.anchorTemplate) {
        if (const auto problem = AnchorTemplate::problemWith(*s.anchorTemplate, s.html))
            return fail("--anchor: " + *problem);
    }
    // Giving no FILE at all also means reading standard input.
    const bool readsStandardInput = s.inputs.empty() || std::ranges::find(s.inputs, standardStreamArgument) != s.inputs.end();
    // The rules are tried in this order, and only the first one broken is reported.
    if (s.action == CliAction::check && (!s.inputs.empty() || s.outputPath || s.inPlace))
        fail("--check reads the table only: it takes no FILE, -o or --in-place");
    else if (s.action == CliAction::exportTable && (!s.inputs.empty() || s.inPlace))
        fail("--export-table writes the table only: it takes no FILE or --in-place");
    else if (s.baseUrl && !s.siteRoot)
        fail("--base-url needs --site-root, which gives each file's address");
    else if (s.inPlace && s.outputPath)
        fail("--in-place and -o cannot be used together");
    else if (!s.html && (!s.skipElements.empty() || !s.skipClasses.empty() || !s.defaultSkip))
        fail("--skip, --skip-class and --no-default-skip work with --html only");
    else if (s.inPlace && readsStandardInput)
        fail("--in-place rewrites files: give at least one FILE, and not \"-\"");
}

}  // namespace

// Each call builds a fresh Parser, so no state carries over between calls.
ParsedCommandLine parseCommandLine(std::span<const std::string> args) { return Parser(args).run(); }
