// Where a waiting door's memory lies: walks one door to the number prompt
// (as the memory bench does) and prints each of its mappings with its RSS,
// PSS and private pages from /proc/<pid>/smaps; for the door binary's own
// mappings, which pages are resident (from /proc/<pid>/pagemap, as offsets
// in the file, so that `nm` names what lies there). The kernel maps a file's
// pages in stretches around each one touched, so the list shows which
// stretches of code a door has touched by the time it waits.
//
//   resident_map [--doors N] [--keys TEXT] [--pages] [--hold]
//     --doors  how many doors (1): each row is the median over them
//     --keys   typed into each door's number field (and echoed) first
//     --pages  list the first door's resident pages of its binary (file
//              offsets, hex)
//     --hold   keep the doors waiting until standard input ends
// BENCH_DOOR=PATH maps another build of the door.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/door_driver.h"

namespace qorvetta::bench {
namespace {

struct Mapping {
  uint64_t start = 0, end = 0, offset = 0;
  std::string perms, path;
  std::map<std::string, long> kib;  // smaps fields in kB
};

std::vector<Mapping> ReadSmaps(pid_t pid) {
  std::vector<Mapping> maps;
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first.find('-') != std::string::npos && first.back() != ':') {
      Mapping m;
      std::string dev, inode;
      words >> m.perms >> std::hex >> m.offset >> dev >> inode;
      std::getline(words >> std::ws, m.path);
      const size_t dash = first.find('-');
      m.start = std::stoull(first.substr(0, dash), nullptr, 16);
      m.end = std::stoull(first.substr(dash + 1), nullptr, 16);
      maps.push_back(m);
    } else if (!maps.empty() && first.back() == ':') {
      long value = 0;
      if (words >> value)
        maps.back().kib[first.substr(0, first.size() - 1)] = value;
    }
  }
  return maps;
}

// The pages of [start, end) present in the process's page tables.
std::vector<uint64_t> PresentPages(pid_t pid, uint64_t start, uint64_t end) {
  std::vector<uint64_t> present;
  const std::string path = "/proc/" + std::to_string(pid) + "/pagemap";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return present;
  const long page = sysconf(_SC_PAGESIZE);
  for (uint64_t a = start; a < end; a += page) {
    uint64_t entry = 0;
    if (pread(fd, &entry, sizeof entry, (a / page) * sizeof entry) !=
        sizeof entry) {
      break;
    }
    if (entry >> 63) present.push_back(a);
  }
  close(fd);
  return present;
}

std::string Short(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace
}  // namespace qorvetta::bench

int main(int argc, char** argv) {
  using namespace qorvetta::bench;
  bool pages = false, hold = false;
  std::string keys;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--pages") == 0) pages = true;
    if (std::strcmp(argv[i], "--hold") == 0) hold = true;
    if (std::strcmp(argv[i], "--keys") == 0 && i + 1 < argc) keys = argv[++i];
  }
  const int count = IntOption(argc, argv, "--doors", 1);
  const std::string binary = DoorBinaryPath();
  qorvetta::NodeFixture node;
  node.WriteStandardNode();
  std::vector<std::unique_ptr<PtyChild>> doors;
  for (int i = 0; i < count; ++i) {
    doors.push_back(StartDoor(node, binary));
    if (!DriveToNumberPrompt(*doors.back())) return 1;
    if (!keys.empty()) {
      doors.back()->Write(keys);
      doors.back()->Drain(std::chrono::milliseconds(300));
    }
  }
  std::printf("%s: %d door%s at the number prompt, pid %d first (%s)\n",
              binary.c_str(), count, count == 1 ? "" : "s",
              doors.front()->pid(), MachineLoad().c_str());
  // Each door maps the same things in the same order; each row is the
  // median over the doors (the kernel's stretches fall differently in each,
  // as each is loaded at an address of its own).
  std::vector<std::vector<Mapping>> all;
  for (const auto& door : doors) all.push_back(ReadSmaps(door->pid()));
  std::printf("  %-22s %-4s %8s %6s %6s %7s %7s\n", "mapping", "perm", "size",
              "rss", "pss", "pr_cln", "pr_dty");
  double rss = 0, pss = 0;
  const std::vector<Mapping>& maps = all.front();
  for (size_t row = 0; row < maps.size(); ++row) {
    auto get = [&](const char* field) {
      std::vector<double> values;
      for (const auto& door : all) {
        if (row >= door.size()) continue;
        auto it = door[row].kib.find(field);
        values.push_back(
            it == door[row].kib.end() ? 0.0 : static_cast<double>(it->second));
      }
      return Median(values);
    };
    rss += get("Rss");
    pss += get("Pss");
    if (get("Rss") == 0) continue;
    const Mapping& m = maps[row];
    std::printf("  %-22s %-4s %8.0f %6.0f %6.0f %7.0f %7.0f\n",
                Short(m.path.empty() ? "[anon]" : m.path).c_str(),
                m.perms.c_str(), get("Size"), get("Rss"), get("Pss"),
                get("Private_Clean"), get("Private_Dirty"));
  }
  std::printf("  sum of the medians: RSS %.0f KiB, PSS %.0f KiB\n", rss, pss);
  if (pages) {
    char real[PATH_MAX];
    const std::string path =
        realpath(binary.c_str(), real) != nullptr ? real : binary;
    for (const Mapping& m : maps) {
      if (m.path != path) continue;
      for (uint64_t a : PresentPages(doors.front()->pid(), m.start, m.end)) {
        std::printf("page %s %" PRIx64 "\n", m.perms.c_str(),
                    a - m.start + m.offset);
      }
    }
  }
  if (hold) {
    std::printf("holding; end standard input to let the doors go\n");
    std::fflush(stdout);
    char c;
    while (read(0, &c, 1) > 0) {
    }
  }
  return 0;
}
