// A drop-file host for format tests, for readers and writers alike: DOS names
// resolved against the real file system with a fixed environment, a fixed
// clock, and a missing file reported as Fault 53 at the reader's location.
#ifndef QORVETTA_TESTS_FAKES_TEST_DROP_FILE_HOST_H_
#define QORVETTA_TESTS_FAKES_TEST_DROP_FILE_HOST_H_

#include <string>

#include "dropfiles/drop_file_reader_host.h"
#include "dropfiles/drop_file_writer_host.h"
#include "platform/dos_names.h"
#include "platform/fault.h"

namespace qorvetta {

class TestDropFileHost : public DropFileReaderHost, public DropFileWriterHost {
 public:
  void CheckSystemFile(const std::string& dos_path, int location) override {
    checked_location = location;
    if (!DosFileExists(dos_path, environment)) {
      throw Fault(kFileNotFound, dos_path, location);
    }
  }
  std::string Resolve(const std::string& dos_path) override {
    return ResolveDosName(dos_path, environment);
  }
  LocalTime Now() override { return now; }
  const Environment& env() override { return environment; }

  MapEnvironment environment;
  LocalTime now{2026, 12, 22, 14, 5, 9};
  int checked_location = -1;
};

}  // namespace qorvetta

#endif  // QORVETTA_TESTS_FAKES_TEST_DROP_FILE_HOST_H_
