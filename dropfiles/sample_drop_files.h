// Small valid drop files of the line formats, as line tables: shared by the
// format tests and the node check's tests.
#ifndef QORVETTA_DROPFILES_SAMPLE_DROP_FILES_H_
#define QORVETTA_DROPFILES_SAMPLE_DROP_FILES_H_

#include <string>
#include <vector>

namespace qorvetta {

using Lines = std::vector<std::string>;

// Lines 11 and 12 carry BASIC's blank before a positive number.
inline const Lines kDorinfo = {
    "THE QORVETTA BBS",
    "PAT",
    "SYSOP",
    "COM1",
    "2400 BAUD,N,8,1",
    "0",
    "JOHN",
    "PUBLIC",
    "SPRINGFIELD, IL",
    "1",
    " 50",
    " 45",
    "-1",
};

inline const Lines kCallinfo = {
    "JOHN PUBLIC",
    "3",
    "SPRINGFIELD, IL",
    "110",
    "60",
    "COLOR",
    "SECRET",
    "17",
    "12",
    "0",
    "13:45 extra",
    "1,2",
    "3",
    "5000",
    "100",
    "7",
    "217-555-0100",
    "03/15/96 21:30",
    "N",
    "Z",
    "03-01-96",
    "42",
    "24",
    "0",
    "5",
    "9",
    "0",
    "REMOTE",
    "COM2:",
    "01-02-70",
    "38400",
    "0",
    "V.42BIS/MNP",
    "0",
    "2",
    "0",
};

inline const Lines kSfdoors = {
    "17",    "JOHN PUBLIC", "SECRET",       "JOHN",
    "14400", "2",           "60",           "3",
    "FALSE", "TRUE",        "110",          "5",
    "9",     "90",          "49500",        "2",
    "FALSE", "FALSE",       "TRUE",         "FALSE",
    "TRUE",  "FALSE",       "FALSE",        "3",
    "0",     "4",           "5000",         "100",
    "250",   "1250",        "217-555-0100", "SPRINGFIELD, IL",
    "x",
};

inline const Lines kUserinfo = {
    "JOHN Q PUBLIC",
    "14400",
    "x3",
    "Y",
    "Y",
    "13:45:10",
    "x7",
    "60",
    "x9",
    "1",
    "2",
    "x12",
    "3",
    "x14",
    "JQP",
    "x16",
    "4",
    "5",
    "11-30-95",
};

}  // namespace qorvetta

#endif  // QORVETTA_DROPFILES_SAMPLE_DROP_FILES_H_
