#pragma once
// cli_bench --replace-floor GROWTH PATH: rewrites every file under PATH (or PATH itself) in
// place, safely and with no linking, each new file GROWTH times the old one's size; the
// floor that tagloom-link --in-place is measured against (see ReplaceFloor.cpp).
#include <string>

namespace CliBench {

int replaceFloorPart(const std::string& path, double growth);

}  // namespace CliBench
