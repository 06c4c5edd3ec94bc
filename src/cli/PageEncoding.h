#pragma once
// Whether an HTML page is UTF-8, for --html without --codepage or --encoding: it is when
// it starts with a UTF-8 byte order mark, or declares charset utf-8 near its start
// (<meta charset="utf-8">, or the charset in <meta http-equiv="Content-Type" content=...>),
// or, declaring no charset, is well-formed UTF-8 throughout. A page that declares another
// charset is not.
#include <string_view>

bool isUtf8Page(std::string_view html);

