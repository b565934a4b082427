// The thread that relays the sysop's shell while the door's main flow waits
// for the shell to end: it runs the console's relay pass again and again
// until the console resumes. Each console keeps its own pass (what it
// relays, how long a pass may sleep); a pass waits on the stop descriptor
// beside its own, so that Stop() wakes it at once.
#ifndef QORVETTA_CONSOLE_RELAY_THREAD_H_
#define QORVETTA_CONSOLE_RELAY_THREAD_H_

#include <atomic>
#include <functional>
#include <thread>

namespace qorvetta {

class RelayThread {
 public:
  RelayThread() = default;
  ~RelayThread();
  RelayThread(const RelayThread&) = delete;
  RelayThread& operator=(const RelayThread&) = delete;

  // Opens the stop descriptor, before the thread starts (a console may add
  // it to its own wait set). False when the system has none to give.
  bool Open();
  // Readable once Stop() has begun; -1 when not open.
  int stop_fd() const { return wake_[0]; }

  // Runs `pass` on a thread of its own until it returns false or Stop() is
  // called. The descriptor must be open.
  void Start(std::function<bool()> pass);
  // Whether Stop() has begun: a pass that wakes then returns at once.
  bool stopping() const { return stop_.load(); }
  // Wakes the pass and waits for the thread to end. The descriptor stays
  // open until Close(). Harmless when no thread runs.
  void Stop();
  void Close();

 private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
  int wake_[2] = {-1, -1};
};

}  // namespace qorvetta

#endif  // QORVETTA_CONSOLE_RELAY_THREAD_H_
