#include "platform/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/dos_error.h"
#include "platform/dos_fs.h"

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

DosFile::DosFile(DosFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), hostPath_(std::move(other.hostPath_)) {}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    hostPath_ = std::move(other.hostPath_);
  }
  return *this;
}

DosFile::~DosFile() {
  if (fd_ >= 0) close(fd_);
}

std::optional<DosFile> DosFile::TryOpen(std::string_view dosPath, OpenMode mode, int& error) {
  std::string hostPath;
  int fd = OpenHostFile(dosPath, OpenFlags(mode), hostPath, error);
  if (fd < 0) return std::nullopt;
  if (mode == OpenMode::Read) {
    // A directory opens for reading on the host; on DOS it is no file.
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      close(fd);
      error = kErrAccessDenied;
      return std::nullopt;
    }
  }
  DosFile file;
  file.fd_ = fd;
  file.hostPath_ = std::move(hostPath);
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

void DosFile::WriteAt(uint64_t offset, std::span<const uint8_t> data) {
  if (fd_ < 0) FailDos(kErrBadHandle, hostPath_);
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

uint64_t DosFile::Size() const {
  if (fd_ < 0) FailDos(kErrBadHandle, hostPath_);
  struct stat st;
  if (fstat(fd_, &st) != 0) FailDos(DosErrorFromErrno(errno), hostPath_);
  return static_cast<uint64_t>(st.st_size);
}

void DosFile::Truncate(uint64_t size) {
  if (fd_ < 0) FailDos(kErrBadHandle, hostPath_);
  while (ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) FailDos(WriteErrorFromErrno(errno), hostPath_);
  }
}

void DosFile::Close() {
  if (fd_ < 0) return;
  int fd = std::exchange(fd_, -1);
  // After EINTR the descriptor is closed on Linux; retrying could close
  // another file's descriptor.
  if (close(fd) != 0 && errno != EINTR) FailDos(WriteErrorFromErrno(errno), hostPath_);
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

bool TextReader::Fill() {
  buffer_.resize(kTextBufferSize);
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
  if (!file_.IsOpen()) return;
  try {
    Close();
  } catch (const DosError&) {
    // A destructor must not throw; callers that need to know call Close.
  }
}

TextWriter& TextWriter::operator=(TextWriter&& other) noexcept {
  if (this != &other) {
    if (file_.IsOpen()) {
      try {
        Close();
      } catch (const DosError&) {
        // As in the destructor: the writer being replaced fails quietly.
      }
    }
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
      file_.WriteAt(offset_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
      offset_ += text.size();
      return;
    }
  }
  buffer_.append(text);
}

void TextWriter::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void TextWriter::Flush() {
  if (buffer_.empty()) return;
  // The buffer is dropped even when the write fails, so that a failing file
  // reports its error once and is not written again by the destructor.
  std::string pending = std::exchange(buffer_, {});
  buffer_.reserve(kTextBufferSize);
  file_.WriteAt(offset_,
                std::span(reinterpret_cast<const uint8_t*>(pending.data()), pending.size()));
  offset_ += pending.size();
}

void TextWriter::Close() {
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

void WriteWholeFile(std::string_view dosPath, std::string_view bytes) {
  DosFile file = DosFile::Open(dosPath, OpenMode::Create);
  file.WriteAt(0, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  file.Close();
}

}  // namespace platform
