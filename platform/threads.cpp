/*
 * Starts, joins and binds POSIX threads, translating 64-bit processor masks to and from cpu_set_t.
 * The entry and its argument travel to the new thread in a heap record.
 */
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
  // The record is copied and freed before the entry runs, so nothing leaks however long the thread
  // lives.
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

namespace {

bool CreateThread(StartRecord* start, std::uint64_t cpu_mask, pthread_t* thread) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  if (cpu_mask != 0) {
    const cpu_set_t set = MaskToSet(cpu_mask);
    // Affinity set in the attributes holds from the thread's start, whereas binding it later would
    // let it first run elsewhere.
    pthread_attr_setaffinity_np(&attributes, sizeof(set), &set);
  }
  const bool started = pthread_create(thread, &attributes, RunStartRecord, start) == 0;
  pthread_attr_destroy(&attributes);
  return started;
}

}  // namespace

bool LaunchThread(ThreadEntry entry, int argument, std::uint64_t cpu_mask, ThreadHandle* handle) {
  auto* start = new (std::nothrow) StartRecord{entry, argument};
  if (start == nullptr) return false;
  pthread_t thread{};
  // A mask the system refuses (processors taken offline, a narrower cpuset) still gets the
  // thread started, only unbound.
  if (!CreateThread(start, cpu_mask, &thread) && (cpu_mask == 0 || !CreateThread(start, 0, &thread))) {
    // No thread ran, so the record still belongs to the launcher; after a successful start the new
    // thread frees it.
    delete start;
    return false;
  }
  *handle = static_cast<ThreadHandle>(thread);
  return true;
}

void JoinThread(ThreadHandle handle) { pthread_join(static_cast<pthread_t>(handle), nullptr); }

bool BindCurrentThread(std::uint64_t cpu_mask) {
  // A zero mask makes an empty set, which the system refuses, so the result is false.
  const cpu_set_t set = MaskToSet(cpu_mask);
  return pthread_setaffinity_np(pthread_self(), sizeof(set), &set) == 0;
}

std::uint64_t ReadCurrentThreadBinding() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (pthread_getaffinity_np(pthread_self(), sizeof(set), &set) != 0) return 0;
  std::uint64_t mask = 0;
  // Processors numbered 64 and up are left out of the mask.
  for (int cpu = 0; cpu < 64; ++cpu)
    if (CPU_ISSET(cpu, &set)) mask |= std::uint64_t{1} << cpu;
  return mask;
}

}  // namespace tolvex
