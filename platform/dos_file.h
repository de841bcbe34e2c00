// Files addressed by DOS path. DosFile is random access by byte offset (the
// record files build on it); TextReader and TextWriter read and write text
// files by line. Failures throw DosError (dos_error.h) with the DOS number of
// the host error, unless a Try form is used.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

enum class OpenMode {
  Read,       // existing file, read only
  ReadWrite,  // existing file, read and write
  Create,     // create or truncate, read and write
  Append,     // create when missing, keep what it holds, read and write
};

// How a file opened for its records keeps parts of itself in memory.
struct BlockCacheOptions {
  size_t blockSize = 64 * 1024;   // largest read into one cached extent; reads this long go direct
  size_t pageSize = 4096;         // a read that continues no cached extent reads whole pages
  size_t extents = 8;             // cached extents per file, the least recently used replaced
  size_t deferLimit = 64 * 1024;  // longest run of deferred writes gathered in memory
  size_t deferRuns = 4;           // runs gathered at once before all go to the file
};

class DosFile {
 public:
  DosFile();
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  ~DosFile();

  // Opens or throws DosError (2 not found, 3 path not found, 5 denied, ...).
  static DosFile Open(std::string_view dosPath, OpenMode mode);
  // Opens, or returns nullopt and sets error to the DOS error number.
  static std::optional<DosFile> TryOpen(std::string_view dosPath, OpenMode mode, int& error);

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& HostName() const { return hostPath_; }

  // Reads up to out.size() bytes at offset; returns how many were read (fewer
  // at the end of the file). A host read error throws DosError 100.
  size_t ReadAt(uint64_t offset, std::span<uint8_t> out);
  // Writes all bytes at offset; failure (disk full, ...) throws DosError 101 etc.
  void WriteAt(uint64_t offset, std::span<const uint8_t> data);
  uint64_t Size() const;
  // The size of a regular file opened for reading, as it was when opened
  // (nothing for other files: their size tells nothing of what they hold).
  std::optional<uint64_t> SizeAtOpen() const { return sizeAtOpen_; }
  void Truncate(uint64_t size);
  // Closes; a failing close (or write of deferred bytes) throws. The
  // destructor closes without throwing.
  void Close();

  // Block cache, for files read record by record: ReadAt is served from
  // extents of the file kept in memory; a read that continues a cached extent
  // reads ahead (twice as far each time, up to blockSize), any other reads the
  // pages around the request. Writes go to the file at once and into the
  // cached extents, so a failed write still throws at the write and the file
  // is always current. Only this handle may change the file while it is
  // cached. Truncate drops the cached extents; the cache goes with the
  // handle when it is moved and ends with Close.
  void UseBlockCache(const BlockCacheOptions& options = {});
  bool HasBlockCache() const { return cache_ != nullptr; }
  // With a block cache: writes are gathered in memory in runs, each covering
  // up to deferLimit bytes of the file from its first write on (the bytes
  // between writes of a run are read from the file), and written when a write
  // fits no run and deferRuns runs are gathered, on Flush, Truncate or Close;
  // so records written in a few streams over the file (parents in one place,
  // children in another) go to the file in long runs. A failing run throws
  // its DOS error there (101 disk full, ...); the gathered bytes are dropped
  // and the cache with them, so later reads show what the file holds.
  void DeferWrites();
  // Writes the deferred bytes; throws as WriteAt.
  void Flush();

 private:
  struct Cache;
  size_t ReadHost(uint64_t offset, std::span<uint8_t> out);
  void WriteHost(uint64_t offset, std::span<const uint8_t> data);
  void WriteAll(uint64_t offset, std::span<const uint8_t> data);  // the host's pwrite loop
  size_t ReadCached(uint64_t offset, std::span<uint8_t> out);
  void WriteCached(uint64_t offset, std::span<const uint8_t> data);
  void FlushQuietly();
  void CloseDescriptor();
  friend class FileReplacement;
  friend class MappedFile;

  int fd_ = -1;
  std::string hostPath_;
  std::unique_ptr<Cache> cache_;
  std::optional<uint64_t> sizeAtOpen_;
};

// A file written under a hidden name beside the file it is to replace and
// put in that file's place by Commit only once it is whole: until then the
// old file (when there is one) stays as it was, and a replacement given up
// (Discard, or dropped without Commit, or a failed Commit) removes its new
// file. Every file the programs write whole is written this way, so that a
// full disk or a killed run never leaves half a file under the name.
class FileReplacement {
 public:
  FileReplacement() = default;
  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&& other) noexcept;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();  // Discard unless committed

  // Creates the new file; throws DosError (3 path not found; 5 for a
  // directory, a drive root or a read-only file; 101 disk full, ...).
  static FileReplacement Begin(std::string_view dosPath);
  // The new file, open for reading and writing, empty at the start.
  DosFile& File() { return file_; }
  // Closes the new file (writing what it gathered) and renames it over the
  // old one. On failure the new file is removed, the old one stays, and
  // DosError is thrown.
  void Commit();
  // Closes and removes the new file; the old one stays as it was.
  void Discard();

 private:
  DosFile file_;
  std::string tempHost_;
  std::string targetHost_;
};

// Removes the new files of every replacement in progress; safe to call from
// a signal handler (the ending signals call it before the program ends, so
// that a run stopped by a signal leaves no new file beside the old one).
void RemovePendingReplacementFiles() noexcept;

// Replaces the file whole with `bytes` (through FileReplacement).
void ReplaceWholeFile(std::string_view dosPath, std::string_view bytes);
void ReplaceWholeFile(std::string_view dosPath, std::span<const uint8_t> bytes);
// Replaces the first bytes of a file whole, keeping the bytes after them (a
// record 0 rewritten in a file that may hold more): a missing file counts as
// empty; a failure to read the old file or to write the new one throws.
void ReplaceFileStart(std::string_view dosPath, std::span<const uint8_t> start);

// Reads a text file line by line. A line ends at CR LF, LF or CR; the last
// line may lack an ending. Lines longer than maxLength are cut there and the
// rest of the line is skipped, as a 255-character string read would do.
class TextReader {
 public:
  static TextReader Open(std::string_view dosPath);  // throws DosError
  static std::optional<TextReader> TryOpen(std::string_view dosPath, int& error);
  // False at the end of the file (no line read).
  bool ReadLine(std::string& line, size_t maxLength = 255);
  bool AtEnd();
  // Bytes consumed so far (for progress and position reporting).
  uint64_t Position() const { return consumed_; }
  uint64_t Size() const { return file_.Size(); }

 private:
  bool Fill();
  DosFile file_;
  std::string buffer_;
  size_t next_ = 0;
  uint64_t fileOffset_ = 0;
  uint64_t consumed_ = 0;
};

// Writes a text file through a buffer; lines end with CR LF.
class TextWriter {
 public:
  TextWriter() = default;
  TextWriter(TextWriter&&) noexcept = default;
  // Ends its own file first, as the destructor does.
  TextWriter& operator=(TextWriter&& other) noexcept;
  // Flushes and closes without throwing (call Close to see failures); a
  // replacing writer that was not closed gives up its new file instead.
  ~TextWriter();
  static TextWriter Create(std::string_view dosPath);  // create or truncate; throws DosError
  static TextWriter Append(std::string_view dosPath);  // create or append; throws DosError
  // Writes a new file that replaces dosPath whole at Close (FileReplacement);
  // a failed write gives the new file up at once.
  static TextWriter Replace(std::string_view dosPath);
  void Write(std::string_view text);
  void WriteLine(std::string_view text);
  void Flush();  // throws DosError 101 on a failed write
  void Close();  // flushes and closes (a replacing writer: commits); throws on failure
  uint64_t BytesWritten() const { return written_; }

 private:
  DosFile& Out() { return replacement_ ? replacement_->File() : file_; }
  void WriteOut(uint64_t offset, std::string_view bytes);
  void End() noexcept;

  std::optional<FileReplacement> replacement_;
  DosFile file_;
  std::string buffer_;
  uint64_t offset_ = 0;
  uint64_t written_ = 0;
};

// The bytes of a small file (settings, options); nullopt when it cannot be
// opened; a failing read throws DosError.
std::optional<std::string> ReadWholeFile(std::string_view dosPath);

}  // namespace platform
