#include "platform/threads.h"

#include <pthread.h>
#include <sched.h>

#include <new>

namespace tolvex {

namespace {

struct StartRecord {
  ThreadEntry entry;
  int argument;
};

void* RunStartRecord(void* raw) {
  StartRecord start = *static_cast<StartRecord*>(raw);
  delete static_cast<StartRecord*>(raw);
  start.entry(start.argument);
  return nullptr;
}

cpu_set_t MaskToSet(std::uint64_t cpu_mask) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu = 0; cpu < 64; ++cpu)
    if (cpu_mask & (std::uint64_t{1} << cpu)) CPU_SET(cpu, &set);
  return set;
}

}  // namespace

bool LaunchThread(ThreadEntry entry, int argument, std::uint64_t cpu_mask, ThreadHandle* handle) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  if (cpu_mask != 0) {
    const cpu_set_t set = MaskToSet(cpu_mask);
    pthread_attr_setaffinity_np(&attributes, sizeof(set), &set);
  }
  auto* start = new (std::nothrow) StartRecord{entry, argument};
  pthread_t thread{};
  const bool started = start != nullptr && pthread_create(&thread, &attributes, RunStartRecord, start) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) {
    delete start;
    return false;
  }
  *handle = static_cast<ThreadHandle>(thread);
  return true;
}

void JoinThread(ThreadHandle handle) { pthread_join(static_cast<pthread_t>(handle), nullptr); }

bool BindCurrentThread(std::uint64_t cpu_mask) {
  const cpu_set_t set = MaskToSet(cpu_mask);
  return pthread_setaffinity_np(pthread_self(), sizeof(set), &set) == 0;
}

std::uint64_t ReadCurrentThreadBinding() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (pthread_getaffinity_np(pthread_self(), sizeof(set), &set) != 0) return 0;
  std::uint64_t mask = 0;
  for (int cpu = 0; cpu < 64; ++cpu)
    if (CPU_ISSET(cpu, &set)) mask |= std::uint64_t{1} << cpu;
  return mask;
}

}  // namespace tolvex
