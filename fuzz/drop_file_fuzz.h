// The run that every drop-file fuzz target makes: read the files written into
// the scratch directory, and when the reader accepts them, write the record
// back with the format's writer and read what it wrote once more.
#ifndef QORVETTA_FUZZ_DROP_FILE_FUZZ_H_
#define QORVETTA_FUZZ_DROP_FILE_FUZZ_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/caller_record.h"
#include "dropfiles/drop_file_reader_host.h"
#include "dropfiles/drop_file_writer_host.h"

namespace qorvetta::fuzz {

// A reader of either kind: one that reads the caller or faults, or one that
// may also end the run itself. Called, it tells whether it read a caller.
class Reader {
 public:
  using Plain = void (*)(CallerRecord&, DropFileReaderHost&);
  using MayFail = std::optional<ReadFailure> (*)(CallerRecord&,
                                                 DropFileReaderHost&);
  Reader() = default;
  Reader(Plain read) : plain_(read) {}       // NOLINT: implicit by design
  Reader(MayFail read) : may_fail_(read) {}  // NOLINT: implicit by design

  bool operator()(CallerRecord& c, DropFileReaderHost& host) const {
    if (plain_ != nullptr) {
      plain_(c, host);
      return true;
    }
    return !may_fail_(c, host);
  }

 private:
  Plain plain_ = nullptr;
  MayFail may_fail_ = nullptr;
};
using Writer = void (*)(const CallerRecord&, DropFileWriterHost&);

// A field of the caller record as text, for comparing two records.
struct KeptField {
  const char* name;
  std::function<std::string(const CallerRecord&)> text;
};

inline std::string FieldText(const std::string& value) { return value; }
inline std::string FieldText(Long value) { return std::to_string(value); }

// KEPT(UserName): the field UserName as a KeptField.
#define KEPT(field)                                                          \
  ::qorvetta::fuzz::KeptField {                                              \
#field,                                                                  \
        [](const ::qorvetta::CallerRecord&                                   \
               record) { return ::qorvetta::fuzz::FieldText(record.field); } \
  }

struct DropFileRun {
  std::string file_name;  // the drop file in the scratch directory
  Reader read;
  Writer write = nullptr;  // none for a format that is not written back
  // Files that the writer updates in place: their sizes must not change.
  std::vector<std::string> in_place;
  // Fields that the writer puts back where the reader takes them from: the
  // reader must find in the written files what it read the first time.
  std::vector<KeptField> kept;
};

// The caller record as DoorStart hands it to a reader: the configuration's
// names set and DropFilePath naming `file_name` in the scratch directory.
CallerRecord StartRecord(std::string_view file_name);

// Runs the reader on the files already in the scratch directory; on success
// the writer (with the time left unchanged) and the reader again.
void ReadWriteRead(const DropFileRun& run);

}  // namespace qorvetta::fuzz

#endif  // QORVETTA_FUZZ_DROP_FILE_FUZZ_H_
