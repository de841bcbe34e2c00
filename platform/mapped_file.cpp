#include "platform/mapped_file.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <utility>

#include "platform/dos_error.h"

namespace platform {
namespace {

constexpr int kErrRead = 100;
// ---- The bus-error guard ----
//
// Only GuardedCopy touches mapped bytes. While it copies, a bus error (the
// bytes are gone from the file) jumps back into it; any other bus error goes
// to the handler that was there before (the terminal's crash handler).

// Volatile, and fenced in GuardedCopy, so that the compiler keeps the stores
// around the copy: it cannot know that the copy may hand control to the
// handler, which reads it.
thread_local sigjmp_buf* volatile copyJump = nullptr;
struct sigaction previousBusAction {};

void OnBusError(int sig, siginfo_t* info, void* context) {
  if (copyJump != nullptr) siglongjmp(*copyJump, 1);
  // Not a guarded copy: the earlier handler takes it (returning re-runs the
  // faulting instruction under that handler).
  sigaction(sig, &previousBusAction, nullptr);
  (void)info;
  (void)context;
}

// Put on top of whatever handles bus errors now (the terminal installs its
// handlers when the program starts, before any file is mapped).
void InstallBusGuard() {
  struct sigaction current {};
  sigaction(SIGBUS, nullptr, &current);
  if ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == OnBusError) return;
  struct sigaction guard {};
  guard.sa_sigaction = OnBusError;
  guard.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&guard.sa_mask);
  sigaction(SIGBUS, &guard, &previousBusAction);
}

// False when the copy met bytes the file no longer holds. The signal mask
// is not saved (which would cost a host call per copy): the handler runs
// with SA_NODEFER and an empty mask, so the mask it jumps back with is the
// one of the copy.
bool GuardedCopy(uint8_t* to, const uint8_t* from, size_t size) {
  sigjmp_buf jump;
  if (sigsetjmp(jump, 0) != 0) {
    copyJump = nullptr;
    return false;
  }
  copyJump = &jump;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(to, from, size);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  copyJump = nullptr;
  return true;
}

}  // namespace

std::optional<MappedFile> MappedFile::Map(const DosFile& file) {
  if (!file.IsOpen()) return std::nullopt;
  struct stat st {};
  if (fstat(file.fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return std::nullopt;
  const auto size = static_cast<uint64_t>(st.st_size);
  void* bytes = mmap(nullptr, size, PROT_READ, MAP_SHARED, file.fd_, 0);
  if (bytes == MAP_FAILED) return std::nullopt;
  InstallBusGuard();
  MappedFile mapped;
  mapped.bytes_ = static_cast<const uint8_t*>(bytes);
  mapped.size_ = size;
  mapped.hostPath_ = file.HostName();
  return mapped;
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      hostPath_(std::move(other.hostPath_)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    Unmap();
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
    hostPath_ = std::move(other.hostPath_);
  }
  return *this;
}

MappedFile::~MappedFile() {
  Unmap();
}

void MappedFile::Unmap() {
  if (bytes_ != nullptr) munmap(const_cast<uint8_t*>(bytes_), size_);
  bytes_ = nullptr;
}

bool MappedFile::CopyAt(uint64_t offset, std::span<uint8_t> out) {
  if (offset > size_ || out.size() > size_ - offset) return false;
  if (!GuardedCopy(out.data(), bytes_ + offset, out.size())) FailDos(kErrRead, hostPath_);
  return true;
}

void MappedFile::Prefetch(uint64_t offset, size_t size) const {
  constexpr size_t kCacheLine = 64;
  if (offset > size_ || size > size_ - offset) return;
  for (size_t at = 0; at < size; at += kCacheLine) __builtin_prefetch(bytes_ + offset + at);
}

}  // namespace platform
