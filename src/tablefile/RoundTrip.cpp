// roundTripLoss: what a save and reload would change about one entry.
#include "TableBytes.h"
#include "TableFormat.h"

namespace TableFormat {

// The checks run in the enumeration's order, so the first loss wins: {"a\x1A", "/b\nc"} gives
// endOfFileByte even though its link also holds an LF. A 0x1A byte in the keyword is tested before
// one in the link.
RoundTripLoss roundTripLoss(const KeywordEntry& entry) {
    using namespace internal;
    const auto holds = [](const std::string& value, char byte) { return value.find(byte) != std::string::npos; };
    const auto eitherHolds = [&](char byte) { return holds(entry.keyword, byte) || holds(entry.link, byte); };
    const auto endsInWhiteSpace = [](std::string_view value) {
        return !value.empty() && isTrimmedWhiteSpace(value.back());
    };

    if (holds(entry.keyword, endOfFileByte)) return RoundTripLoss::endOfFileByte;
    if (holds(entry.link, endOfFileByte)) return RoundTripLoss::endOfFileByteInLink;
    if (eitherHolds(lineFeed)) return RoundTripLoss::lineFeed;
    if (eitherHolds(nulByte)) return RoundTripLoss::nulByte;
    // A keyword of only white space trims to nothing, so {"   ", "/x"} is blankKeyword rather than
    // trailingWhiteSpace, because this test comes first.
    if (trimTrailingWhiteSpace(entry.keyword).empty()) return RoundTripLoss::blankKeyword;
    if (endsInWhiteSpace(entry.keyword) || endsInWhiteSpace(entry.link)) return RoundTripLoss::trailingWhiteSpace;
    return RoundTripLoss::none;
}

}  // namespace TableFormat
