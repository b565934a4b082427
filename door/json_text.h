// Text for the JSON that the sysop's tools print for scripts. The door's
// texts are bytes (CP437 from a DOS BBS, UTF-8 from a Linux one, or whatever
// a damaged file holds); JSON wants Unicode in UTF-8, every control escaped.
#ifndef QORVETTA_DOOR_JSON_TEXT_H_
#define QORVETTA_DOOR_JSON_TEXT_H_

#include <string>
#include <string_view>

namespace qorvetta {

// `bytes` as a JSON string, quotes included: well-formed UTF-8 is kept, any
// other byte above 127 is read as the CP437 character it is on a PC; '"',
// '\', the C0 and C1 controls, DEL and U+2028/U+2029 are escaped.
std::string JsonString(std::string_view bytes);

}  // namespace qorvetta

#endif  // QORVETTA_DOOR_JSON_TEXT_H_
