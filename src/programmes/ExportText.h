#pragma once

#include <string>
#include <string_view>

namespace sorenta {

// A programme's text made fit for a document other software reads (XMLTV, iCalendar): invalid UTF-8
// bytes, control characters but tab and line feed (CR LF and a lone CR become a line feed), C1
// controls, the replacement character, surrogates and non-characters are dropped, and blanks at both
// ends removed. With `oneLine`, tabs and line feeds become blanks and runs of blanks one blank.
std::string ExportText(std::string_view utf8, bool oneLine);

}  // namespace sorenta
