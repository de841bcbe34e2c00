#include "platform/dos_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_fs.h"
#include "platform/file_faults.h"

namespace platform {
namespace {

constexpr size_t kTextBufferSize = 64 * 1024;
constexpr int kErrAccessDenied = 5;
constexpr int kErrBadHandle = 6;
constexpr int kErrRead = 100;
constexpr int kErrWrite = 101;

// A failed write that errno does not name more closely is a write error,
// never the read error that DosErrorFromErrno falls back to.
int WriteErrorFromErrno(int err) {
  int number = DosErrorFromErrno(err);
  return number == kErrRead ? kErrWrite : number;
}

int OpenFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::Read:
      return O_RDONLY | O_CLOEXEC;
    case OpenMode::ReadWrite:
      return O_RDWR | O_CLOEXEC;
    case OpenMode::Create:
      return O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC;
    case OpenMode::Append:
      return O_RDWR | O_CREAT | O_CLOEXEC;
  }
  return O_RDONLY | O_CLOEXEC;
}

}  // namespace

// ---- DosFile ---------------------------------------------------------------

// The cached extents of a file and the writes gathered for it. Every cached
// byte is what the file holds, or will hold once the gathered runs are
// written: reads from the host are overlaid with the runs, and writes patch
// the extents and every run they touch, so runs that overlap agree and the
// order they are written in does not matter. A run always starts within the
// file as the host and the other runs hold it, and runs are written in the
// order of their offsets, so they never leave a hole.
struct DosFile::Cache {
  struct Extent {
    uint64_t start = 0;
    std::vector<uint8_t> bytes;  // the file's bytes from start on
    size_t window = 0;           // how far the read that filled it reached
    uint64_t lastUse = 0;
    uint64_t End() const { return start + bytes.size(); }
  };
  BlockCacheOptions options;
  std::vector<Extent> extents;
  uint64_t useClock = 0;
  struct Run {
    uint64_t start = 0;
    std::vector<uint8_t> bytes;  // what the file will hold from start on
    uint64_t End() const { return start + bytes.size(); }
  };
  bool deferWrites = false;
  std::vector<Run> runs;  // in the order they were begun
  // Buffers of written runs, kept for the next ones, and the buffer a gap is
  // read into: the passes gather and write runs all the time.
  std::vector<std::vector<uint8_t>> spareBuffers;
  std::vector<uint8_t> gap;

  void BeginRun(uint64_t offset, std::span<const uint8_t> data) {
    std::vector<uint8_t> bytes;
    if (!spareBuffers.empty()) {
      bytes = std::move(spareBuffers.back());
      spareBuffers.pop_back();
    }
    bytes.assign(data.begin(), data.end());
    runs.push_back({offset, std::move(bytes)});
  }

  // The runs' buffers, once written or dropped, for later runs.
  void KeepBuffers(std::vector<Run>& written) {
    for (Run& r : written) spareBuffers.push_back(std::move(r.bytes));
    written.clear();
  }

  uint64_t RunsEnd() const {
    uint64_t end = 0;
    for (const Run& r : runs) end = std::max(end, r.End());
    return end;
  }

  // The run whose window (deferLimit bytes from its start) holds the whole
  // write, or nullptr.
  Run* RunFor(uint64_t offset, size_t size) {
    for (Run& r : runs)
      if (offset >= r.start && offset + size - r.start <= options.deferLimit) return &r;
    return nullptr;
  }

  Extent* Find(uint64_t pos) {
    for (Extent& e : extents)
      if (pos >= e.start && pos < e.End()) return &e;
    return nullptr;
  }

  // The extent that a read at pos continues (it ended at most one window
  // before pos), or nullptr.
  Extent* Continued(uint64_t pos) {
    for (Extent& e : extents)
      if (pos >= e.End() && pos - e.End() < std::max(e.window, options.pageSize)) return &e;
    return nullptr;
  }

  Extent& Unused() {
    if (extents.size() < options.extents) return extents.emplace_back();
    return *std::min_element(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) {
      return a.lastUse < b.lastUse;
    });
  }

  // Lays the gathered runs over `got` bytes read from the host at start into
  // buf; returns how many bytes of buf now hold the file.
  size_t Overlay(uint64_t start, std::span<uint8_t> buf, size_t got) const {
    // A run beyond the bytes held so far may continue another run that
    // begins later in the list, so the runs are laid on until none adds.
    for (bool grew = true; grew;) {
      grew = false;
      for (const Run& r : runs) {
        const uint64_t lo = std::max(start, r.start);
        const uint64_t hi = std::min(start + buf.size(), r.End());
        if (lo >= hi) continue;
        std::memcpy(buf.data() + (lo - start), r.bytes.data() + (lo - r.start), hi - lo);
        if (lo <= start + got && hi - start > got) {
          got = static_cast<size_t>(hi - start);
          grew = true;
        }
      }
    }
    return got;
  }

  // Written bytes into every run they touch, within what each run holds.
  void PatchRuns(uint64_t offset, std::span<const uint8_t> data) {
    for (Run& r : runs) {
      const uint64_t lo = std::max(offset, r.start);
      const uint64_t hi = std::min(offset + data.size(), r.End());
      if (lo < hi)
        std::memcpy(r.bytes.data() + (lo - r.start), data.data() + (lo - offset), hi - lo);
    }
  }

  // Written bytes into every extent they touch; an extent grows (up to its
  // window) where the write continues its end.
  void Patch(uint64_t offset, std::span<const uint8_t> data) {
    for (Extent& e : extents) {
      const uint64_t lo = std::max(offset, e.start);
      const uint64_t hi = std::min(offset + data.size(), e.start + e.window);
      if (lo >= hi || lo > e.End()) continue;
      if (hi > e.End()) e.bytes.resize(hi - e.start);
      std::memcpy(e.bytes.data() + (lo - e.start), data.data() + (lo - offset), hi - lo);
    }
  }

  // Fills the run up to `offset` with what the file holds there (zeros beyond
  // its end, as a write past the end leaves).
  void FillRunTo(DosFile& file, Run& run, uint64_t offset) {
    // Read apart from the run: reads lay the runs over what they read.
    const uint64_t from = run.End();
    gap.assign(static_cast<size_t>(offset - from), 0);
    file.ReadCached(from, gap);
    run.bytes.insert(run.bytes.end(), gap.begin(), gap.end());
  }

  // Reads the extent for a read of `want` bytes at pos: ahead of an extent it
  // continues, else the pages around the request.
  Extent& Fill(DosFile& file, uint64_t pos, size_t want) {
    Extent* extent = Continued(pos);
    uint64_t start = pos;
    size_t window = 0;
    if (extent != nullptr) {
      window = std::min(extent->window * 2, options.blockSize);
    } else {
      start = pos - pos % options.pageSize;
      const uint64_t end = pos + want + options.pageSize - 1;
      window = static_cast<size_t>(
          std::min<uint64_t>(end - end % options.pageSize - start, options.blockSize));
      extent = &Unused();
    }
    extent->start = start;
    extent->window = window;
    extent->lastUse = ++useClock;
    extent->bytes.resize(window);
    try {
      const size_t got = file.ReadHost(start, extent->bytes);
      extent->bytes.resize(Overlay(start, extent->bytes, got));
    } catch (const DosError&) {
      extent->bytes.clear();  // holds nothing of the file
      throw;
    }
    return *extent;
  }
};

namespace {

BlockCacheOptions Sane(BlockCacheOptions options) {
  options.blockSize = std::max<size_t>(options.blockSize, 1);
  options.pageSize = std::clamp<size_t>(options.pageSize, 1, options.blockSize);
  options.extents = std::max<size_t>(options.extents, 1);
  options.deferLimit = std::max<size_t>(options.deferLimit, 1);
  options.deferRuns = std::max<size_t>(options.deferRuns, 1);
  return options;
}

uint64_t HostSize(int fd, const std::string& hostPath) {
  struct stat st;
  if (fstat(fd, &st) != 0) FailDos(DosErrorFromErrno(errno), hostPath);
  return static_cast<uint64_t>(st.st_size);
}

}  // namespace

DosFile::DosFile() = default;

DosFile::DosFile(DosFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      hostPath_(std::move(other.hostPath_)),
      cache_(std::move(other.cache_)),
      sizeAtOpen_(other.sizeAtOpen_) {}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    FlushQuietly();
    CloseDescriptor();
    fd_ = std::exchange(other.fd_, -1);
    hostPath_ = std::move(other.hostPath_);
    cache_ = std::move(other.cache_);
    sizeAtOpen_ = other.sizeAtOpen_;
  }
  return *this;
}

DosFile::~DosFile() {
  FlushQuietly();
  CloseDescriptor();
}

std::optional<DosFile> DosFile::TryOpen(std::string_view dosPath, OpenMode mode, int& error) {
  std::string hostPath;
  int fd = OpenHostFile(dosPath, OpenFlags(mode), hostPath, error);
  if (fd < 0) return std::nullopt;
  std::optional<uint64_t> sizeAtOpen;
  if (mode == OpenMode::Read) {
    // A directory opens for reading on the host; on DOS it is no file.
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      close(fd);
      error = kErrAccessDenied;
      return std::nullopt;
    }
    if (S_ISREG(st.st_mode)) sizeAtOpen = static_cast<uint64_t>(st.st_size);
  }
  DosFile file;
  file.fd_ = fd;
  file.hostPath_ = std::move(hostPath);
  file.sizeAtOpen_ = sizeAtOpen;
  return file;
}

DosFile DosFile::Open(std::string_view dosPath, OpenMode mode) {
  int error = 0;
  auto file = TryOpen(dosPath, mode, error);
  if (!file) FailDos(error, std::string(dosPath));
  return std::move(*file);
}

size_t DosFile::ReadAt(uint64_t offset, std::span<uint8_t> out) {
  if (fd_ < 0) FailDos(kErrBadHandle, hostPath_);
  return cache_ ? ReadCached(offset, out) : ReadHost(offset, out);
}

void DosFile::WriteAt(uint64_t offset, std::span<const uint8_t> data) {
  if (fd_ < 0) FailDos(kErrBadHandle, hostPath_);
  if (cache_)
    WriteCached(offset, data);
  else
    WriteHost(offset, data);
}

size_t DosFile::ReadHost(uint64_t offset, std::span<uint8_t> out) {
  if (InjectedFault({FileCallKind::Read, hostPath_, OpenMode::Read, offset, out.size()}) != 0)
    FailDos(kErrRead, hostPath_);
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      FailDos(kErrRead, hostPath_);
    }
    if (n == 0) break;  // end of the file
    done += static_cast<size_t>(n);
  }
  return done;
}

void DosFile::WriteHost(uint64_t offset, std::span<const uint8_t> data) {
  size_t beforeFault = 0;
  if (const int fault = InjectedFault(
          {FileCallKind::Write, hostPath_, OpenMode::ReadWrite, offset, data.size(), &beforeFault});
      fault != 0) {
    WriteAll(offset, data.first(std::min(beforeFault, data.size())));
    FailDos(WriteErrorFromErrno(fault), hostPath_);
  }
  WriteAll(offset, data);
}

void DosFile::WriteAll(uint64_t offset, std::span<const uint8_t> data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n =
        pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      FailDos(WriteErrorFromErrno(errno), hostPath_);
    }
    if (n == 0) FailDos(kErrWrite, hostPath_);
    done += static_cast<size_t>(n);
  }
}

size_t DosFile::ReadCached(uint64_t offset, std::span<uint8_t> out) {
  Cache& c = *cache_;
  size_t done = 0;
  while (done < out.size()) {
    const uint64_t pos = offset + done;
    const std::span<uint8_t> rest = out.subspan(done);
    Cache::Extent* extent = c.Find(pos);
    if (extent == nullptr) {
      // A long read gains nothing from a copy in between.
      if (rest.size() >= c.options.blockSize)
        return done + c.Overlay(pos, rest, ReadHost(pos, rest));
      extent = &c.Fill(*this, pos, rest.size());
      if (extent->End() <= pos) break;  // the end of the file
    }
    const size_t n = static_cast<size_t>(std::min<uint64_t>(rest.size(), extent->End() - pos));
    std::memcpy(rest.data(), extent->bytes.data() + (pos - extent->start), n);
    extent->lastUse = ++c.useClock;
    done += n;
  }
  return done;
}

void DosFile::WriteCached(uint64_t offset, std::span<const uint8_t> data) {
  Cache& c = *cache_;
  try {
    if (!c.deferWrites) {
      WriteHost(offset, data);
    } else if (Cache::Run* run = c.RunFor(offset, data.size())) {
      if (offset > run->End()) c.FillRunTo(*this, *run, offset);
      c.PatchRuns(offset, data);
      const size_t at = static_cast<size_t>(offset - run->start);
      if (at + data.size() > run->bytes.size()) {
        run->bytes.resize(at + data.size());
        std::memcpy(run->bytes.data() + at, data.data(), data.size());
      }
    } else if (data.size() >= c.options.deferLimit || offset > Size()) {
      Flush();
      WriteHost(offset, data);
    } else {
      if (c.runs.size() >= c.options.deferRuns) Flush();
      c.PatchRuns(offset, data);
      c.BeginRun(offset, data);
    }
  } catch (const DosError&) {
    // What the file holds after a failed write is not known here.
    c.extents.clear();
    throw;
  }
  c.Patch(offset, data);
}

void DosFile::UseBlockCache(const BlockCacheOptions& options) {
  if (fd_ < 0) FailDos(kErrBadHandle, hostPath_);
  Flush();
  cache_ = std::make_unique<Cache>();
  cache_->options = Sane(options);
  cache_->extents.reserve(cache_->options.extents);
}

void DosFile::DeferWrites() {
  if (!cache_) UseBlockCache();
  cache_->deferWrites = true;
}

void DosFile::Flush() {
  if (!cache_ || cache_->runs.empty()) return;
  Cache& c = *cache_;
  // The runs are dropped even when a write fails, so that they fail once.
  std::vector<Cache::Run> runs = std::exchange(c.runs, {});
  std::sort(runs.begin(), runs.end(),
            [](const Cache::Run& a, const Cache::Run& b) { return a.start < b.start; });
  try {
    for (const Cache::Run& run : runs) WriteHost(run.start, run.bytes);
  } catch (const DosError&) {
    c.extents.clear();  // they hold bytes that never reached the file
    throw;
  }
  c.KeepBuffers(runs);
}

void DosFile::FlushQuietly() {
  if (!cache_ || cache_->runs.empty() || fd_ < 0) return;
  try {
    Flush();
  } catch (const DosError&) {
    // Closing without a caller to tell: callers that need to know call
    // Flush or Close first.
  }
}

void DosFile::CloseDescriptor() {
  cache_.reset();
  if (fd_ >= 0) close(std::exchange(fd_, -1));
}

uint64_t DosFile::Size() const {
  if (fd_ < 0) FailDos(kErrBadHandle, hostPath_);
  const uint64_t size = HostSize(fd_, hostPath_);
  if (!cache_ || cache_->runs.empty()) return size;
  return std::max(size, cache_->RunsEnd());
}

void DosFile::Truncate(uint64_t size) {
  if (fd_ < 0) FailDos(kErrBadHandle, hostPath_);
  if (cache_) {
    Flush();
    cache_->extents.clear();
  }
  if (const int fault =
          InjectedFault({FileCallKind::Truncate, hostPath_, OpenMode::ReadWrite, size});
      fault != 0)
    FailDos(WriteErrorFromErrno(fault), hostPath_);
  while (ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) FailDos(WriteErrorFromErrno(errno), hostPath_);
  }
}

void DosFile::Close() {
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (const DosError&) {
    CloseDescriptor();
    throw;
  }
  cache_.reset();
  int fd = std::exchange(fd_, -1);
  // After EINTR the descriptor is closed on Linux; retrying could close
  // another file's descriptor.
  if (close(fd) != 0 && errno != EINTR) FailDos(WriteErrorFromErrno(errno), hostPath_);
}

// ---- FileReplacement -------------------------------------------------------

namespace {

// The new files of the replacements in progress, kept where a signal handler
// can reach them without taking memory or locks. A replacement that finds no
// free slot is simply not removed by a signal.
struct PendingFile {
  std::atomic<bool> used{false};
  std::array<char, PATH_MAX> path{};
};
std::array<PendingFile, 8>& PendingFiles() {
  static std::array<PendingFile, 8> files;
  return files;
}

void NotePending(const std::string& hostPath) {
  if (hostPath.size() >= PATH_MAX) return;
  for (PendingFile& slot : PendingFiles()) {
    if (slot.used.load()) continue;
    std::copy(hostPath.begin(), hostPath.end(), slot.path.begin());
    slot.path[hostPath.size()] = '\0';
    slot.used.store(true);
    return;
  }
}

void ForgetPending(const std::string& hostPath) {
  for (PendingFile& slot : PendingFiles())
    if (slot.used.load() && hostPath == slot.path.data()) slot.used.store(false);
}

}  // namespace

void RemovePendingReplacementFiles() noexcept {
  for (PendingFile& slot : PendingFiles())
    if (slot.used.load()) unlink(slot.path.data());
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : file_(std::move(other.file_)),
      tempHost_(std::exchange(other.tempHost_, {})),
      targetHost_(std::exchange(other.targetHost_, {})) {}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this != &other) {
    Discard();
    file_ = std::move(other.file_);
    tempHost_ = std::exchange(other.tempHost_, {});
    targetHost_ = std::exchange(other.targetHost_, {});
  }
  return *this;
}

FileReplacement::~FileReplacement() {
  Discard();
}

FileReplacement FileReplacement::Begin(std::string_view dosPath) {
  FileReplacement replacement;
  int error = 0;
  const int fd =
      CreateReplacementHostFile(dosPath, replacement.tempHost_, replacement.targetHost_, error);
  if (fd < 0) FailDos(error, std::string(dosPath));
  replacement.file_.fd_ = fd;
  replacement.file_.hostPath_ = replacement.tempHost_;
  NotePending(replacement.tempHost_);
  return replacement;
}

void FileReplacement::Commit() {
  if (tempHost_.empty()) FailDos(kErrBadHandle, targetHost_);
  try {
    file_.Close();
  } catch (const DosError&) {
    Discard();
    throw;
  }
  if (const int error = ReplaceHostFile(tempHost_, targetHost_); error != 0) {
    Discard();
    FailDos(error, targetHost_);
  }
  ForgetPending(tempHost_);
  tempHost_.clear();
}

void FileReplacement::Discard() {
  if (tempHost_.empty()) return;
  file_.CloseDescriptor();
  unlink(tempHost_.c_str());
  ForgetPending(tempHost_);
  tempHost_.clear();
}

void ReplaceWholeFile(std::string_view dosPath, std::span<const uint8_t> bytes) {
  FileReplacement replacement = FileReplacement::Begin(dosPath);
  replacement.File().WriteAt(0, bytes);
  replacement.Commit();
}

void ReplaceWholeFile(std::string_view dosPath, std::string_view bytes) {
  ReplaceWholeFile(dosPath,
                   std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

void ReplaceFileStart(std::string_view dosPath, std::span<const uint8_t> start) {
  std::string bytes = ReadWholeFile(dosPath).value_or(std::string());
  if (bytes.size() < start.size()) bytes.resize(start.size());
  std::copy(start.begin(), start.end(), bytes.begin());
  ReplaceWholeFile(dosPath, bytes);
}

// ---- TextReader ------------------------------------------------------------

std::optional<TextReader> TextReader::TryOpen(std::string_view dosPath, int& error) {
  auto file = DosFile::TryOpen(dosPath, OpenMode::Read, error);
  if (!file) return std::nullopt;
  TextReader reader;
  reader.file_ = std::move(*file);
  return reader;
}

TextReader TextReader::Open(std::string_view dosPath) {
  TextReader reader;
  reader.file_ = DosFile::Open(dosPath, OpenMode::Read);
  return reader;
}

// A regular file is read up to the size it had when opened, so a file that
// fits the buffer takes one host read and its end none.
bool TextReader::Fill() {
  size_t wanted = kTextBufferSize;
  if (const std::optional<uint64_t> size = file_.SizeAtOpen()) {
    if (fileOffset_ >= *size) {
      buffer_.clear();
      next_ = 0;
      return false;
    }
    wanted = static_cast<size_t>(std::min<uint64_t>(wanted, *size - fileOffset_));
  }
  buffer_.resize(wanted);
  size_t n = file_.ReadAt(fileOffset_,
                          std::span(reinterpret_cast<uint8_t*>(buffer_.data()), buffer_.size()));
  buffer_.resize(n);
  fileOffset_ += n;
  next_ = 0;
  return n > 0;
}

bool TextReader::AtEnd() {
  return next_ >= buffer_.size() && !Fill();
}

bool TextReader::ReadLine(std::string& line, size_t maxLength) {
  line.clear();
  if (AtEnd()) return false;
  for (;;) {
    if (next_ >= buffer_.size() && !Fill()) return true;  // a last line without an ending
    const char* data = buffer_.data();
    size_t end = next_;
    while (end < buffer_.size() && data[end] != '\r' && data[end] != '\n') ++end;
    size_t room = maxLength > line.size() ? maxLength - line.size() : 0;
    line.append(data + next_, std::min(end - next_, room));
    consumed_ += end - next_;
    next_ = end;
    if (end == buffer_.size()) continue;  // the line goes on in the next block
    char ending = data[next_];
    ++next_;
    ++consumed_;
    // CR LF is one ending, even when the LF starts the next block.
    if (ending == '\r' && !AtEnd() && buffer_[next_] == '\n') {
      ++next_;
      ++consumed_;
    }
    return true;
  }
}

// ---- TextWriter ------------------------------------------------------------

TextWriter::~TextWriter() {
  End();
}

void TextWriter::End() noexcept {
  if (replacement_) {
    replacement_.reset();  // not closed: the new file is given up
    return;
  }
  if (!file_.IsOpen()) return;
  try {
    Close();
  } catch (const DosError&) {
    // No caller to tell here; callers that need to know call Close.
  }
}

TextWriter& TextWriter::operator=(TextWriter&& other) noexcept {
  if (this != &other) {
    End();
    replacement_ = std::move(other.replacement_);
    other.replacement_.reset();
    file_ = std::move(other.file_);
    buffer_ = std::move(other.buffer_);
    offset_ = other.offset_;
    written_ = other.written_;
    other.buffer_.clear();
  }
  return *this;
}

TextWriter TextWriter::Create(std::string_view dosPath) {
  TextWriter writer;
  writer.file_ = DosFile::Open(dosPath, OpenMode::Create);
  writer.buffer_.reserve(kTextBufferSize);
  return writer;
}

TextWriter TextWriter::Replace(std::string_view dosPath) {
  TextWriter writer;
  writer.replacement_ = FileReplacement::Begin(dosPath);
  writer.buffer_.reserve(kTextBufferSize);
  return writer;
}

TextWriter TextWriter::Append(std::string_view dosPath) {
  TextWriter writer;
  writer.file_ = DosFile::Open(dosPath, OpenMode::Append);
  writer.offset_ = writer.file_.Size();
  writer.buffer_.reserve(kTextBufferSize);
  return writer;
}

void TextWriter::Write(std::string_view text) {
  written_ += text.size();
  if (buffer_.size() + text.size() > kTextBufferSize) {
    Flush();
    if (text.size() >= kTextBufferSize) {
      WriteOut(offset_, text);
      offset_ += text.size();
      return;
    }
  }
  buffer_.append(text);
}

void TextWriter::WriteLine(std::string_view text) {
  constexpr std::string_view kLineEnd = "\r\n";
  if (buffer_.size() + text.size() + kLineEnd.size() > kTextBufferSize) {
    Write(text);
    Write(kLineEnd);
    return;
  }
  written_ += text.size() + kLineEnd.size();
  buffer_.append(text).append(kLineEnd);
}

void TextWriter::Flush() {
  if (buffer_.empty()) return;
  // The buffer is dropped even when the write fails, so that a failing file
  // reports its error once and is not written again by the destructor.
  std::string pending = std::exchange(buffer_, {});
  buffer_.reserve(kTextBufferSize);
  WriteOut(offset_, pending);
  offset_ += pending.size();
}

void TextWriter::WriteOut(uint64_t offset, std::string_view bytes) {
  try {
    Out().WriteAt(offset, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  } catch (const DosError&) {
    // A replacement that missed bytes must never be put in place.
    if (replacement_) replacement_->Discard();
    throw;
  }
}

void TextWriter::Close() {
  if (replacement_) {
    Flush();
    FileReplacement committing = std::move(*replacement_);
    replacement_.reset();
    committing.Commit();
    return;
  }
  if (!file_.IsOpen()) return;
  try {
    Flush();
  } catch (const DosError&) {
    DosFile dropped = std::move(file_);  // closes without throwing
    throw;
  }
  file_.Close();
}

// ---- Whole files -----------------------------------------------------------

std::optional<std::string> ReadWholeFile(std::string_view dosPath) {
  int error = 0;
  auto file = DosFile::TryOpen(dosPath, OpenMode::Read, error);
  if (!file) return std::nullopt;
  std::string bytes;
  for (;;) {
    size_t have = bytes.size();
    bytes.resize(have + kTextBufferSize);
    size_t n = file->ReadAt(
        have, std::span(reinterpret_cast<uint8_t*>(bytes.data() + have), kTextBufferSize));
    bytes.resize(have + n);
    if (n == 0) return bytes;
  }
}

}  // namespace platform
