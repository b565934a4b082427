// The colour-code language inside DisplayText's texts and the ANSI colour
// sequences it is built from. Used by DisplayText only.
#ifndef QORVETTA_OUTPUT_COLOUR_CODES_H_
#define QORVETTA_OUTPUT_COLOUR_CODES_H_

#include <string>

#include "output/output.h"

namespace qorvetta {

// Makes the text after a leading colour sequence blink: a dark foreground
// (7 or less) gets intensity digit 5; a bright one keeps its sequence and
// gets a second copy with 5 in place of 1, so it is bright and blinking.
void ApplyBlinkMarking(std::string& coloured, int foreground);

// Turns the paired code characters of `coloured` (which starts with the
// call's colour sequence) into colour sequences, and removes the code
// characters from `visible`. Unpaired code characters stay as they are.
void InterpretColourCodes(const Output& out, std::string& coloured,
                          std::string& visible, int foreground, int background,
                          bool blink);

}  // namespace qorvetta

#endif  // QORVETTA_OUTPUT_COLOUR_CODES_H_
