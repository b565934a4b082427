// The fatal-error path: ReportError shows the error screen, appends a line to
// LINTEL.ERR and ends the program; ErrorBanner draws text in large letters.
#ifndef QORVETTA_KIT_REPORT_ERROR_H_
#define QORVETTA_KIT_REPORT_ERROR_H_

#include <string>
#include <string_view>

#include "kit/session.h"

namespace qorvetta {

// The error log in the node's directory, one line appended for each fatal
// error, by its DOS name.
inline constexpr std::string_view kErrorLogName = "LINTEL.ERR";

// The error table's text for `error_number`, "Undefined error" otherwise.
std::string_view ErrorText(int error_number);

// The LINTEL.ERR line (without its CR LF) for an error at a location and time.
std::string ErrorLogLine(int error_number, int location, const LocalTime& t);

// Shows the error on the local screen only, appends its line to LINTEL.ERR
// and after it, when given, the line of its `cause` (what the door was
// doing, the file or device as opened, the system's reason), releases the
// line and ends the program (throws ProgramEnd). When LINTEL.ERR cannot take
// the lines, they go to the system log and, unless standard error is the
// caller's line, to standard error (Session::UnloggedReport), with a line on
// why; the program ends all the same.
[[noreturn]] void ReportError(Session& s, int error_number, int location,
                              std::string_view cause = {});

// Draws `text` from the 8 × 8 font at (row, column): a set bit becomes the
// first character of `fill` (219 when empty) in `attribute`; a clear bit
// leaves the cell as it was. Local screen only.
void ErrorBanner(Session& s, std::string_view text, std::string_view fill,
                 int row, int column, int attribute);

// The fatal screens' pieces, local screen only: the text window cleared in
// light grey on black, and the "ERROR!" banner at row 8, column 20 in
// blinking bright white on red.
void ClearLocalScreen(Session& s);
void ShowErrorBanner(Session& s);

}  // namespace qorvetta

#endif  // QORVETTA_KIT_REPORT_ERROR_H_
