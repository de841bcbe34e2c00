#include "platform/dos_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/dos_error.h"
#include "platform/file_faults.h"

namespace platform {
namespace {

constexpr int kDriveCount = 26;
constexpr int kNoDrive = -1;
// DOS error numbers that have no errno of their own.
constexpr int kErrPathNotFound = 3;
constexpr int kErrAccessDenied = 5;
constexpr int kErrInvalidDrive = 15;
constexpr int kErrCurrentDirectory = 16;
constexpr int kErrNotSameDevice = 17;

// The names of one host directory, kept so that a name spelled in another
// letter case (or by its 8.3 form) is found without reading the directory
// again. An inotify watch reports every change made to the directory, by
// this program or another, so a listing stays exact while its watch lives;
// a listing without a watch is read again at its next use.
struct DirListing {
  int watch = -1;
  bool complete = false;
  std::unordered_set<std::string> names;
  // Upper-cased name, and 8.3 form of a long name -> the host names of that
  // form in byte order (nearly always one); the first is the one used.
  std::unordered_map<std::string, std::vector<std::string>> byUpper;
  std::unordered_map<std::string, std::vector<std::string>> byAlias;
};

struct FsState {
  bool ready = false;
  std::string programDir;
  std::array<std::string, kDriveCount> roots;             // host root; empty when unmapped
  std::array<std::vector<std::string>, kDriveCount> cwd;  // host names below the root
  int current = 2;
  int inotifyFd = -1;
  std::unordered_map<std::string, DirListing> listings;  // by host directory
  std::unordered_map<int, std::string> watched;          // watch descriptor -> host directory
  // Within trusted listings (a run that is the only writer): the lookups
  // since the watch was last asked, and whether this program changed a
  // directory since then in a way the listings do not know yet.
  int trustDepth = 0;
  int lookupsSinceDrain = 0;
  bool ownChangePending = false;

  FsState() = default;
  FsState(const FsState&) = delete;
  FsState& operator=(const FsState&) = delete;
  ~FsState() { CloseWatches(); }
  void CloseWatches() {
    if (inotifyFd >= 0) close(inotifyFd);
    inotifyFd = -1;
    listings.clear();
    watched.clear();
  }
};

FsState& RawState() {
  static FsState state;
  return state;
}

FsState& State() {
  FsState& state = RawState();
  if (!state.ready) ResetPlatform();
  return state;
}

char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

std::string JoinHost(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

// The 8.3 form DOS shows for a host name: the part before the last dot
// (dots removed) cut to 8 characters, the part after it cut to 3.
struct ShortName {
  std::string base, extension;
  std::string Joined() const { return extension.empty() ? base : base + "." + extension; }
};

ShortName ShortNameOf(std::string_view hostName) {
  if (hostName == "." || hostName == "..") return {std::string(hostName), ""};
  std::string_view name = hostName;
  while (!name.empty() && name.front() == '.') name.remove_prefix(1);
  ShortName out;
  size_t dot = name.rfind('.');
  std::string_view base = dot == std::string_view::npos ? name : name.substr(0, dot);
  for (char c : base) {
    if (c != '.' && out.base.size() < 8) out.base += UpperAscii(c);
  }
  if (dot != std::string_view::npos) out.extension = UpperAscii(name.substr(dot + 1, 3));
  return out;
}

// ---- Drive table -----------------------------------------------------------

std::string CleanHostDir(std::string path, const std::string& relativeTo) {
  if (path.empty() || path.front() != '/') path = JoinHost(relativeTo, path);
  if (char* real = realpath(path.c_str(), nullptr)) {
    path = real;
    free(real);  // NOLINT: realpath allocates with malloc
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::vector<std::string> SplitHost(std::string_view relative) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    if (end > start) parts.emplace_back(relative.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Whether host directory `dir` is `root` or lies below it; sets `below` to
// the host names that lead from the root to it.
bool LiesUnder(const std::string& dir, const std::string& root, std::vector<std::string>& below) {
  if (root == "/") {
    below = SplitHost(dir);
    return true;
  }
  if (dir == root) {
    below.clear();
    return true;
  }
  if (dir.size() > root.size() && dir.compare(0, root.size(), root) == 0 &&
      dir[root.size()] == '/') {
    below = SplitHost(std::string_view(dir).substr(root.size() + 1));
    return true;
  }
  return false;
}

void ChooseCurrentDrive(FsState& s) {
  size_t bestLength = 0;
  int best = kNoDrive;
  for (int d = 0; d < kDriveCount; ++d) {
    // Every drive that holds the program directory has it as its current
    // directory; the drive with the deepest root becomes the current drive.
    if (s.roots[d].empty() || !LiesUnder(s.programDir, s.roots[d], s.cwd[d])) continue;
    if (best == kNoDrive || s.roots[d].size() > bestLength) {
      best = d;
      bestLength = s.roots[d].size();
    }
  }
  if (best != kNoDrive) {
    s.current = best;
    return;
  }
  // The program directory is on no mapped drive: it becomes the root of C:,
  // or, when C: is mapped elsewhere, of the first drive after it that is free.
  for (int d = 2; d < kDriveCount; ++d) {
    if (s.roots[d].empty()) {
      s.roots[d] = s.programDir;
      s.current = d;
      return;
    }
  }
  s.current = 2;  // every letter mapped: C: stays as mapped
}

// ---- Directory listings ----------------------------------------------------

using NameIndex = std::unordered_map<std::string, std::vector<std::string>>;

// Of several names that fold to the same form, the first in byte order wins,
// so that the choice does not depend on the host's directory order.
void IndexName(NameIndex& index, std::string key, const std::string& name) {
  std::vector<std::string>& names = index[std::move(key)];
  auto at = std::lower_bound(names.begin(), names.end(), name);
  if (at == names.end() || *at != name) names.insert(at, name);
}

void UnindexName(NameIndex& index, const std::string& key, const std::string& name) {
  auto it = index.find(key);
  if (it == index.end()) return;
  std::erase(it->second, name);
  if (it->second.empty()) index.erase(it);
}

// The 8.3 form under which a long host name is also found; empty when none.
std::string AliasOf(const std::string& name, const std::string& upper) {
  if (name.front() == '.') return {};
  std::string alias = ShortNameOf(name).Joined();
  return alias == upper ? std::string() : alias;
}

void AddName(DirListing& listing, const std::string& name) {
  listing.names.insert(name);
  std::string upper = UpperAscii(name);
  std::string alias = AliasOf(name, upper);
  if (!alias.empty()) IndexName(listing.byAlias, std::move(alias), name);
  IndexName(listing.byUpper, std::move(upper), name);
}

void DropName(DirListing& listing, const std::string& name) {
  if (listing.names.erase(name) == 0) return;
  std::string upper = UpperAscii(name);
  std::string alias = AliasOf(name, upper);
  if (!alias.empty()) UnindexName(listing.byAlias, alias, name);
  UnindexName(listing.byUpper, upper, name);
}

// Forgets the listings of a directory and of everything below it (after it
// was removed or renamed).
void ForgetTree(FsState& s, const std::string& dir) {
  for (auto it = s.listings.begin(); it != s.listings.end();) {
    std::vector<std::string> below;
    if (LiesUnder(it->first, dir, below)) {
      it->second.complete = false;
      if (it->second.watch >= 0) {
        inotify_rm_watch(s.inotifyFd, it->second.watch);
        s.watched.erase(it->second.watch);
      }
      it = s.listings.erase(it);
    } else {
      ++it;
    }
  }
}

void ApplyEvent(FsState& s, const inotify_event& event) {
  if (event.mask & IN_Q_OVERFLOW) {
    for (auto& [dir, listing] : s.listings) listing.complete = false;
    return;
  }
  auto w = s.watched.find(event.wd);
  if (w == s.watched.end()) return;
  std::string dir = w->second;
  auto l = s.listings.find(dir);
  if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
    if (!(event.mask & IN_IGNORED)) inotify_rm_watch(s.inotifyFd, event.wd);
    s.watched.erase(w);
    if (l != s.listings.end()) {
      l->second.watch = -1;
      l->second.complete = false;
    }
    return;
  }
  if (l == s.listings.end() || event.len == 0) return;
  std::string name(event.name);
  if (event.mask & (IN_CREATE | IN_MOVED_TO)) AddName(l->second, name);
  if (event.mask & (IN_DELETE | IN_MOVED_FROM)) {
    DropName(l->second, name);
    if (event.mask & IN_ISDIR) ForgetTree(s, JoinHost(dir, name));
  }
}

void DrainEvents(FsState& s) {
  if (s.inotifyFd < 0) return;
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    ssize_t n = read(s.inotifyFd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    for (ssize_t at = 0; at < n;) {
      // The kernel pads every event so that the next one is aligned.
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      ApplyEvent(s, *event);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

// Trusted listings ask the watch once per this many lookups, so that a
// change another program makes is still seen and the queue of changes stays
// short.
constexpr int kLookupsPerDrain = 256;

// Before a lookup: the watch is asked at every lookup, except within trusted
// listings, where it is asked when this program changed a directory or the
// lookups since it was last asked reach kLookupsPerDrain.
void DrainWhenDue(FsState& s) {
  if (s.trustDepth > 0 && !s.ownChangePending && ++s.lookupsSinceDrain < kLookupsPerDrain) return;
  s.lookupsSinceDrain = 0;
  s.ownChangePending = false;
  DrainEvents(s);
}

// A directory changed by this program: the next lookup asks the watch.
int OwnChange(FsState& s, int result) {
  if (result == 0) s.ownChangePending = true;
  return result;
}

void WatchDirectory(FsState& s, const std::string& dir, DirListing& listing) {
  if (s.inotifyFd < 0 || listing.watch >= 0) return;
  int wd = inotify_add_watch(s.inotifyFd, dir.c_str(),
                             IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                 IN_MOVE_SELF | IN_ONLYDIR);
  if (wd < 0) return;
  auto [it, inserted] = s.watched.emplace(wd, dir);
  if (!inserted && it->second != dir) return;  // same directory under another path: not cached
  listing.watch = wd;
}

// Reads a host directory into its listing; 0 or the errno of the failure.
int ReadListing(const std::string& dir, DirListing& listing) {
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
  if (!d) return errno;
  std::vector<std::string> names;
  while (dirent* e = readdir(d.get())) {
    std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  listing.names.clear();
  listing.byUpper.clear();
  listing.byAlias.clear();
  for (const std::string& name : names) AddName(listing, name);
  return 0;
}

DirListing* ListingOf(FsState& s, const std::string& dir, int& err) {
  auto it = s.listings.find(dir);
  if (it != s.listings.end() && it->second.complete) return &it->second;
  DirListing& listing = s.listings[dir];
  WatchDirectory(s, dir, listing);  // before reading, so that no change is missed
  err = ReadListing(dir, listing);
  if (err != 0) {
    if (listing.watch >= 0) {
      inotify_rm_watch(s.inotifyFd, listing.watch);
      s.watched.erase(listing.watch);
    }
    s.listings.erase(dir);
    return nullptr;
  }
  listing.complete = listing.watch >= 0;
  return &listing;
}

// The host name in `dir` that a DOS name stands for: the same spelling, else
// the same letters in another case, else (when allowed) a long name whose
// 8.3 form it is. nullopt when there is none; `err` is the errno when the
// directory itself cannot be read.
std::optional<std::string> FindName(FsState& s, const std::string& dir, const std::string& name,
                                    bool allowAlias, int& err) {
  err = 0;
  DirListing* listing = ListingOf(s, dir, err);
  if (!listing) {
    // An unreadable but searchable directory still opens names as spelled.
    struct stat st;
    if (err == EACCES && stat(JoinHost(dir, name).c_str(), &st) == 0) return name;
    return std::nullopt;
  }
  if (listing->names.count(name)) return name;
  std::string upper = UpperAscii(name);
  if (auto it = listing->byUpper.find(upper); it != listing->byUpper.end()) {
    return it->second.front();
  }
  if (allowAlias) {
    if (auto it = listing->byAlias.find(upper); it != listing->byAlias.end()) {
      return it->second.front();
    }
  }
  return std::nullopt;
}

// ---- DOS paths ---------------------------------------------------------------

struct DosPath {
  int drive = kNoDrive;            // kNoDrive: no such drive
  bool bad = false;                // a character no path may hold, or ".." above the root
  bool driveOnly = false;          // "X:" and nothing else
  std::vector<std::string> parts;  // from the drive root, "." and ".." applied
};

DosPath ParseDosPath(FsState& s, std::string_view text) {
  DosPath p;
  if (text.find('\0') != std::string_view::npos) p.bad = true;
  int drive = s.current;
  if (text.size() >= 2 && text[1] == ':') {
    char letter = UpperAscii(text[0]);
    drive = (letter >= 'A' && letter <= 'Z') ? letter - 'A' : kNoDrive;
    text.remove_prefix(2);
    p.driveOnly = text.empty();
  }
  if (drive == kNoDrive || s.roots[drive].empty()) return p;
  p.drive = drive;
  if (text.empty() || !IsSeparator(text.front())) p.parts = s.cwd[drive];
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    std::string_view part = text.substr(start, end - start);
    if (part == "..") {
      // Above the drive root there is nothing: DOS gives "path not found".
      if (p.parts.empty()) p.bad = true;
      if (!p.parts.empty()) p.parts.pop_back();
    } else if (!part.empty() && part != ".") {
      p.parts.emplace_back(part);
    }
    start = end + 1;
  }
  return p;
}

std::string JoinParts(const std::string& root, const std::vector<std::string>& parts) {
  std::string host = root;
  for (const std::string& part : parts) host = JoinHost(host, part);
  return host;
}

// The host path with every name as spelled: right, without reading any
// directory, whenever the program spells names as the host has them.
std::string SpelledHostPath(const FsState& s, const DosPath& p) {
  return JoinParts(s.roots[p.drive], p.parts);
}

std::string CwdHostPath(const FsState& s, int drive) {
  return JoinParts(s.roots[drive], s.cwd[drive]);
}

struct Resolved {
  int error = 0;       // DOS error number when a directory on the way is missing
  std::string host;    // host path; the last name as spelled when not found
  std::string dir;     // host directory that holds the last name
  bool found = false;  // the last name exists
};

// Resolves a DOS path name by name. `lastIsNew`: the last name is about to be
// created, so it matches only the same letters, never a long name's 8.3 form.
Resolved Resolve(FsState& s, const DosPath& p, bool lastIsNew) {
  Resolved r;
  if (p.drive == kNoDrive || p.bad) {
    r.error = kErrPathNotFound;
    return r;
  }
  DrainWhenDue(s);
  std::string cur = s.roots[p.drive];
  if (p.parts.empty()) {
    struct stat st;
    r.host = r.dir = cur;
    r.found = stat(cur.c_str(), &st) == 0;
    if (!r.found) r.error = kErrPathNotFound;
    return r;
  }
  int err = 0;
  for (size_t i = 0; i + 1 < p.parts.size(); ++i) {
    auto hit = FindName(s, cur, p.parts[i], true, err);
    if (!hit) {
      r.error = err == EACCES ? kErrAccessDenied : kErrPathNotFound;
      return r;
    }
    cur = JoinHost(cur, *hit);
  }
  auto hit = FindName(s, cur, p.parts.back(), !lastIsNew, err);
  if (err != 0 && err != EACCES) {
    r.error = kErrPathNotFound;
    return r;
  }
  r.dir = cur;
  r.found = hit.has_value();
  r.host = JoinHost(cur, hit ? *hit : p.parts.back());
  return r;
}

bool IsMissing(int err) {
  return err == ENOENT || err == ENOTDIR;
}

// A name DOS could never create: wildcards (a mistyped pattern such as
// "*.GED" must not become a host file of that name) and the characters DOS
// forbids in names.
bool IsInvalidNewName(std::string_view name) {
  return name.find_first_of("*?<>|\"") != std::string_view::npos;
}

// Host status of an existing DOS path: the spelling given first (no
// directory is read when it is right), else the resolved name.
bool StatDosPath(FsState& s, std::string_view dosPath, struct stat& st) {
  DosPath p = ParseDosPath(s, dosPath);
  if (p.drive == kNoDrive || p.bad || p.driveOnly) return false;
  if (stat(SpelledHostPath(s, p).c_str(), &st) == 0) return true;
  if (!IsMissing(errno)) return false;
  Resolved r = Resolve(s, p, false);
  return r.error == 0 && r.found && stat(r.host.c_str(), &st) == 0;
}

int ErrorOrAccessDenied(int err) {
  int number = DosErrorFromErrno(err);
  return number == 100 ? kErrAccessDenied : number;
}

// ---- Directory search ------------------------------------------------------

// The 11-character form DOS compares: 8 name characters and 3 extension
// characters, blank-padded; "*" fills the rest of its field with "?".
std::string FcbForm(std::string_view text) {
  std::string out(11, ' ');
  if (text == "." || text == "..") {
    std::copy(text.begin(), text.end(), out.begin());
    return out;
  }
  size_t dot = text.find('.');
  auto fill = [&](std::string_view part, size_t at, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        std::fill(out.begin() + at + i, out.begin() + at + width, '?');
        return;
      }
      out[at + i] = UpperAscii(part[i]);
    }
  };
  fill(text.substr(0, dot), 0, 8);
  if (dot != std::string_view::npos) fill(text.substr(dot + 1), 8, 3);
  return out;
}

bool FcbMatches(const std::string& name, const std::string& pattern) {
  for (size_t i = 0; i < 11; ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

DosDateTime DateTimeOf(time_t when) {
  tm local{};
  localtime_r(&when, &local);
  DosDateTime out;
  if (local.tm_year + 1900 < 1980) return out;  // DOS dates start in 1980
  if (local.tm_year + 1900 > 2107) return DosDateTime{2107, 12, 31, 23, 59, 58};
  out.year = local.tm_year + 1900;
  out.month = local.tm_mon + 1;
  out.day = local.tm_mday;
  out.hour = local.tm_hour;
  out.minute = local.tm_min;
  out.second = local.tm_sec;
  return out;
}

bool IsWritable(const std::string& host, const struct stat& st) {
  if (!(st.st_mode & S_IWUSR)) return false;
  if (st.st_uid == geteuid() || geteuid() == 0) return true;
  return access(host.c_str(), W_OK) == 0;
}

std::optional<DirEntry> EntryOf(const std::string& hostName, const std::string& statPath) {
  struct stat st;
  if (stat(statPath.c_str(), &st) != 0) return std::nullopt;  // a dangling link
  DirEntry e;
  if (S_ISDIR(st.st_mode)) {
    e.attributes = kAttrDirectory;
  } else if (S_ISREG(st.st_mode)) {
    e.attributes = kAttrArchive;
    if (!IsWritable(statPath, st)) e.attributes |= kAttrReadOnly;
    e.size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
  } else {
    return std::nullopt;  // devices, pipes and sockets are no DOS files
  }
  if (hostName.front() == '.' && hostName != "." && hostName != "..") e.attributes |= kAttrHidden;
  ShortName shortName = ShortNameOf(hostName);
  e.base = shortName.base;
  e.extension = shortName.extension;
  e.name = shortName.Joined();
  e.hostName = hostName;
  e.modified = DateTimeOf(st.st_mtime);
  return e;
}

bool MaskAllows(uint8_t attributes, uint8_t mask) {
  // Plain files are always found; hidden, system and directory entries only
  // when the mask asks for them.
  constexpr uint8_t kSpecial = kAttrHidden | kAttrSystem | kAttrDirectory;
  return (attributes & kSpecial & ~mask) == 0;
}

}  // namespace

// ---- Public functions ------------------------------------------------------

void ResetPlatform() {
  FsState& s = RawState();
  s.CloseWatches();
  char buffer[PATH_MAX];
  s.programDir = getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
  for (int d = 0; d < kDriveCount; ++d) {
    s.cwd[d].clear();
    std::string variable = "KINSTEAD_DRIVE_";
    variable += static_cast<char>('A' + d);
    const char* value = getenv(variable.c_str());
    s.roots[d] = (value && *value) ? CleanHostDir(value, s.programDir) : std::string();
  }
  ChooseCurrentDrive(s);
  s.inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  s.ready = true;
}

std::string HostPath(std::string_view dosPath) {
  FsState& s = State();
  DosPath p = ParseDosPath(s, dosPath);
  if (p.drive == kNoDrive || p.bad) return {};
  Resolved r = Resolve(s, p, false);
  return r.error == 0 ? r.host : SpelledHostPath(s, p);
}

char MapFreeDrive(const std::string& hostDir) {
  FsState& s = State();
  for (int d = kDriveCount - 1; d >= 0; --d) {
    if (!s.roots[d].empty() || d == s.current) continue;
    s.roots[d] = CleanHostDir(hostDir, s.programDir);
    s.cwd[d].clear();
    return static_cast<char>('A' + d);
  }
  return 0;
}

void UnmapDrive(char letter) {
  FsState& s = State();
  const char upper = UpperAscii(letter);
  if (upper < 'A' || upper > 'Z' || upper - 'A' == s.current) return;
  s.roots[upper - 'A'].clear();
  s.cwd[upper - 'A'].clear();
}

char CurrentDrive() {
  return static_cast<char>('A' + State().current);
}

std::string CurrentDirectory(char drive) {
  FsState& s = State();
  char letter = UpperAscii(drive);
  if (letter < 'A' || letter > 'Z' || s.roots[letter - 'A'].empty()) return {};
  std::string out = std::string(1, letter) + ":\\";
  const auto& parts = s.cwd[letter - 'A'];
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '\\';
    out += parts[i].front() == '.' ? UpperAscii(parts[i]) : ShortNameOf(parts[i]).Joined();
  }
  return out;
}

int ChangeDirectory(std::string_view dosPath) {
  FsState& s = State();
  DosPath p = ParseDosPath(s, dosPath);
  if (p.drive == kNoDrive) return kErrInvalidDrive;
  if (p.bad || dosPath.empty()) return kErrPathNotFound;
  if (p.driveOnly) {
    s.current = p.drive;
    return 0;
  }
  Resolved r = Resolve(s, p, false);
  struct stat st;
  if (r.error != 0) return r.error;
  if (!r.found || stat(r.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kErrPathNotFound;
  std::vector<std::string> below;
  LiesUnder(r.host, s.roots[p.drive], below);
  s.cwd[p.drive] = below;
  s.current = p.drive;
  return 0;
}

bool FileExists(std::string_view dosPath) {
  struct stat st;
  return StatDosPath(State(), dosPath, st) && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view dosPath) {
  FsState& s = State();
  DosPath p = ParseDosPath(s, dosPath);
  struct stat st;
  if (p.drive == kNoDrive || p.bad) return false;
  if (stat(SpelledHostPath(s, p).c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  Resolved r = Resolve(s, p, false);
  return r.error == 0 && r.found && stat(r.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int MakeDirectory(std::string_view dosPath) {
  FsState& s = State();
  DosPath p = ParseDosPath(s, dosPath);
  if (p.drive == kNoDrive || p.bad) return kErrPathNotFound;
  if (p.parts.empty()) return kErrAccessDenied;  // the root exists
  if (IsInvalidNewName(p.parts.back())) return kErrPathNotFound;
  Resolved r = Resolve(s, p, true);
  if (r.error != 0) return r.error;
  if (r.found) return kErrAccessDenied;
  if (mkdir(r.host.c_str(), 0777) != 0) return ErrorOrAccessDenied(errno);
  return OwnChange(s, 0);
}

int RemoveDirectory(std::string_view dosPath) {
  FsState& s = State();
  DosPath p = ParseDosPath(s, dosPath);
  if (p.drive == kNoDrive || p.bad) return kErrPathNotFound;
  if (p.parts.empty()) return kErrAccessDenied;
  Resolved r = Resolve(s, p, false);
  if (r.error != 0) return r.error;
  if (!r.found) return kErrPathNotFound;
  for (int d = 0; d < kDriveCount; ++d) {
    std::vector<std::string> below;
    if (!s.roots[d].empty() && LiesUnder(CwdHostPath(s, d), r.host, below)) {
      return kErrCurrentDirectory;
    }
  }
  if (rmdir(r.host.c_str()) != 0) {
    int err = errno;
    return err == ENOENT ? kErrPathNotFound : ErrorOrAccessDenied(err);
  }
  ForgetTree(s, r.host);
  return OwnChange(s, 0);
}

int RemoveFile(std::string_view dosPath) {
  FsState& s = State();
  DosPath p = ParseDosPath(s, dosPath);
  if (p.drive == kNoDrive || p.bad) return kErrPathNotFound;
  if (p.parts.empty()) return kErrAccessDenied;
  if (unlink(SpelledHostPath(s, p).c_str()) == 0) return OwnChange(s, 0);
  if (!IsMissing(errno)) return ErrorOrAccessDenied(errno);
  Resolved r = Resolve(s, p, false);
  if (r.error != 0) return r.error;
  if (!r.found) return DosErrorFromErrno(ENOENT);
  if (unlink(r.host.c_str()) != 0) return ErrorOrAccessDenied(errno);
  return OwnChange(s, 0);
}

int RenameFile(std::string_view fromDosPath, std::string_view toDosPath) {
  FsState& s = State();
  DosPath from = ParseDosPath(s, fromDosPath);
  DosPath to = ParseDosPath(s, toDosPath);
  if (from.drive == kNoDrive || to.drive == kNoDrive || from.bad || to.bad) {
    return kErrPathNotFound;
  }
  if (from.drive != to.drive) return kErrNotSameDevice;
  if (from.parts.empty() || to.parts.empty()) return kErrAccessDenied;
  if (IsInvalidNewName(to.parts.back())) return kErrPathNotFound;
  Resolved source = Resolve(s, from, false);
  if (source.error != 0) return source.error;
  if (!source.found) return DosErrorFromErrno(ENOENT);
  Resolved target = Resolve(s, to, true);
  if (target.error != 0) return target.error;
  if (target.found) {
    // Only a change of letter case may rename onto the same name.
    if (target.host != source.host) return kErrAccessDenied;
    target.host = JoinHost(target.dir, to.parts.back());
    if (target.host == source.host) return 0;
  }
  if (renameat2(AT_FDCWD, source.host.c_str(), AT_FDCWD, target.host.c_str(), RENAME_NOREPLACE) !=
      0) {
    int err = errno;
    if (err != EINVAL || rename(source.host.c_str(), target.host.c_str()) != 0) {
      return ErrorOrAccessDenied(err == EINVAL ? errno : err);
    }
  }
  ForgetTree(s, source.host);
  return OwnChange(s, 0);
}

int64_t FreeSpace(std::string_view dosPath) {
  FsState& s = State();
  DosPath p = ParseDosPath(s, dosPath);
  if (p.drive == kNoDrive) return -1;
  Resolved r = Resolve(s, p, false);
  struct statvfs vfs;
  if (r.error == 0 && r.found && statvfs(r.host.c_str(), &vfs) == 0) {
    return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
  }
  if (statvfs(s.roots[p.drive].c_str(), &vfs) == 0) {
    return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
  }
  return -1;
}

bool MatchesDosPattern(std::string_view name, std::string_view pattern) {
  return FcbMatches(FcbForm(name), FcbForm(pattern));
}

std::vector<DirEntry> FindFiles(std::string_view dosPattern, uint8_t attributeMask) {
  FsState& s = State();
  size_t split = dosPattern.find_last_of("\\/");
  if (split == std::string_view::npos)
    split = (dosPattern.size() >= 2 && dosPattern[1] == ':') ? 1 : std::string_view::npos;
  std::string_view dirPart =
      split == std::string_view::npos ? std::string_view() : dosPattern.substr(0, split + 1);
  std::string_view namePart =
      split == std::string_view::npos ? dosPattern : dosPattern.substr(split + 1);
  std::vector<DirEntry> out;
  if (namePart.empty()) return out;
  DosPath p = ParseDosPath(s, dirPart);
  if (p.drive == kNoDrive || p.bad) return out;
  Resolved r = Resolve(s, p, false);
  if (r.error != 0 || !r.found) return out;

  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(r.host.c_str()), closedir);
  if (!d) return out;
  std::vector<std::string> names;
  while (dirent* e = readdir(d.get())) {
    std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  d.reset();
  std::sort(names.begin(), names.end());
  if (!p.parts.empty()) names.insert(names.begin(), {".", ".."});

  std::string pattern = FcbForm(namePart);
  for (const std::string& name : names) {
    std::string statPath = name == ".." ? r.host.substr(0, std::max<size_t>(1, r.host.rfind('/')))
                                        : JoinHost(r.host, name);
    auto entry = EntryOf(name, statPath);
    if (!entry || !MaskAllows(entry->attributes, attributeMask)) continue;
    if (!FcbMatches(FcbForm(entry->name), pattern)) continue;
    out.push_back(std::move(*entry));
  }
  return out;
}

namespace {
// The open mode that host open flags stand for, as the fault hook is told.
OpenMode ModeOfFlags(int openFlags) {
  if ((openFlags & O_CREAT) != 0)
    return (openFlags & O_TRUNC) != 0 ? OpenMode::Create : OpenMode::Append;
  return (openFlags & O_ACCMODE) == O_RDONLY ? OpenMode::Read : OpenMode::ReadWrite;
}

// open(2), unless the fault hook makes it fail (errno is then its value).
int OpenUnlessFaulted(const std::string& hostPath, int flags, int requestedFlags) {
  if (const int fault = InjectedFault({FileCallKind::Open, hostPath, ModeOfFlags(requestedFlags)});
      fault != 0) {
    errno = fault;
    return -1;
  }
  return open(hostPath.c_str(), flags, 0666);
}
}  // namespace

namespace {

// A file this program created: its directory's listing learns of it at
// once, so that trusted listings need not ask the watch.
void NoteCreatedFile(FsState& s, const Resolved& r, const DosPath& p) {
  auto it = s.listings.find(r.dir);
  if (it != s.listings.end() && it->second.complete) AddName(it->second, p.parts.back());
}

}  // namespace

int OpenHostFile(std::string_view dosPath, int openFlags, std::string& hostPath, int& dosError) {
  FsState& s = State();
  dosError = 0;
  DosPath p = ParseDosPath(s, dosPath);
  if (p.drive == kNoDrive || p.bad) {
    dosError = kErrPathNotFound;
    return -1;
  }
  if (p.parts.empty() || p.driveOnly) {
    dosError = kErrAccessDenied;  // a drive or its root is no file
    return -1;
  }
  const bool create = (openFlags & O_CREAT) != 0;
  // An existing file is opened as spelled first; a file to be created is
  // looked up in its directory's listing instead of trying to open it.
  if (!create) {
    hostPath = SpelledHostPath(s, p);
    const int fd = OpenUnlessFaulted(hostPath, openFlags, openFlags);
    if (fd >= 0) return fd;
    if (!IsMissing(errno)) {
      dosError = DosErrorFromErrno(errno);
      return -1;
    }
  }
  for (bool retried = false;; retried = true) {
    Resolved r = Resolve(s, p, create);
    if (r.error != 0) {
      dosError = r.error;
      return -1;
    }
    if (!r.found && (!create || IsInvalidNewName(p.parts.back()))) {
      dosError = create ? kErrPathNotFound : DosErrorFromErrno(ENOENT);
      return -1;
    }
    hostPath = r.host;
    const int fd =
        OpenUnlessFaulted(hostPath, r.found ? openFlags & ~O_CREAT : openFlags, openFlags);
    if (fd >= 0) {
      if (!r.found) NoteCreatedFile(s, r, p);
      return fd;
    }
    // A trusted listing that still names a file another program removed:
    // asked again with the watch read.
    if (r.found && IsMissing(errno) && !retried) {
      s.ownChangePending = true;
      continue;
    }
    dosError = DosErrorFromErrno(errno);
    return -1;
  }
}

TrustedListings::TrustedListings() {
  ++State().trustDepth;
}

TrustedListings::~TrustedListings() {
  FsState& s = State();
  if (--s.trustDepth == 0) s.ownChangePending = true;
}

namespace {

// The file a DOS path names as a file to be written: the existing file in
// any letter case (never through an 8.3 form), else the name as spelled in
// its directory. `error` is the DOS error the path itself gives (3 path not
// found, 5 a drive root); 0 when the file can be named.
Resolved ResolveFileToWrite(FsState& s, std::string_view dosPath, int& error) {
  DosPath p = ParseDosPath(s, dosPath);
  Resolved r;
  error = 0;
  if (p.drive == kNoDrive || p.bad) {
    error = kErrPathNotFound;
  } else if (p.parts.empty() || p.driveOnly) {
    error = kErrAccessDenied;  // a drive or its root is no file
  } else {
    r = Resolve(s, p, true);
    error = r.error;
    if (error == 0 && !r.found && IsInvalidNewName(p.parts.back())) error = kErrPathNotFound;
  }
  return r;
}

// A host name for a new file beside `target` that no other file has: hidden
// (a leading dot), so that no listing shows it, and named after the target.
std::string ReplacementName(const std::string& dir, const std::string& target) {
  static uint32_t made = 0;
  constexpr size_t kKeptName = 200;  // host names hold at most 255 bytes
  const std::string name = target.substr(target.rfind('/') + 1).substr(0, kKeptName);
  return JoinHost(dir,
                  "." + name + ".ks" + std::to_string(getpid()) + "-" + std::to_string(++made));
}

FileLocation LocationOf(const Resolved& r, std::string_view name) {
  FileLocation at;
  at.name = UpperAscii(name);
  struct stat st;
  if (stat(r.dir.c_str(), &st) == 0) {
    at.dirDevice = st.st_dev;
    at.dirInode = st.st_ino;
  }
  if (r.found && stat(r.host.c_str(), &st) == 0) {
    at.exists = true;
    at.device = st.st_dev;
    at.inode = st.st_ino;
    struct stat link;
    at.aliased = st.st_nlink > 1 || (lstat(r.host.c_str(), &link) == 0 && S_ISLNK(link.st_mode));
  }
  return at;
}

}  // namespace

namespace {
// ResolveFileToWrite, and as on DOS a directory, a device or a read-only
// file is no file to write (5). `st` holds the existing file's status when
// `exists` is set.
Resolved ResolveReplaceableFile(FsState& s, std::string_view dosPath, int& error, bool& exists,
                                struct stat& st) {
  Resolved r = ResolveFileToWrite(s, dosPath, error);
  exists = error == 0 && r.found && stat(r.host.c_str(), &st) == 0;
  if (exists && (!S_ISREG(st.st_mode) || !IsWritable(r.host, st))) error = kErrAccessDenied;
  return r;
}
}  // namespace

int NewFileProblem(std::string_view dosPath) {
  FsState& s = State();
  int error = 0;
  bool exists = false;
  struct stat st;
  ResolveReplaceableFile(s, dosPath, error, exists, st);
  return error;
}

std::optional<FileLocation> LocateFile(std::string_view dosPath) {
  FsState& s = State();
  int error = 0;
  Resolved r = ResolveFileToWrite(s, dosPath, error);
  if (error != 0) return std::nullopt;
  const size_t slash = r.host.rfind('/');
  return LocationOf(r, std::string_view(r.host).substr(slash + 1));
}

bool SameFile(const FileLocation& a, const FileLocation& b) {
  if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
  return a.exists == b.exists && a.dirDevice == b.dirDevice && a.dirInode == b.dirInode &&
         a.name == b.name;
}

int CreateReplacementHostFile(std::string_view dosPath, std::string& tempHostPath,
                              std::string& targetHostPath, int& dosError) {
  FsState& s = State();
  bool exists = false;
  struct stat st;
  Resolved r = ResolveReplaceableFile(s, dosPath, dosError, exists, st);
  if (dosError != 0) return -1;
  targetHostPath = r.host;
  constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC;
  for (;;) {
    tempHostPath = ReplacementName(r.dir, r.host);
    const int fd = OpenUnlessFaulted(tempHostPath, kFlags, kFlags);
    if (fd >= 0) {
      if (exists) (void)fchmod(fd, st.st_mode & 07777);  // the new file keeps the old one's modes
      return fd;
    }
    if (errno != EEXIST) {
      dosError = ErrorOrAccessDenied(errno);
      return -1;
    }
  }
}

int ReplaceHostFile(const std::string& tempHostPath, const std::string& targetHostPath) {
  if (const int fault =
          InjectedFault({FileCallKind::Rename, targetHostPath, OpenMode::Create, 0, 0});
      fault != 0)
    return ErrorOrAccessDenied(fault);
  if (rename(tempHostPath.c_str(), targetHostPath.c_str()) != 0) return ErrorOrAccessDenied(errno);
  return OwnChange(State(), 0);
}

std::optional<std::string> DosPathOfHostPath(const std::string& hostPath) {
  std::string dos = hostPath;
  if (!hostPath.empty() && hostPath.front() == '/') {
    const std::filesystem::path host = std::filesystem::weakly_canonical(hostPath);
    std::string best;
    size_t bestRoot = 0;
    for (char drive = 'A'; drive <= 'Z'; ++drive) {
      const std::string root = HostPath(std::string(1, drive) + ":\\");
      if (root.empty()) continue;
      const std::filesystem::path relative = host.lexically_relative(root);
      if (relative.empty() || *relative.begin() == "..") continue;
      if (!best.empty() && root.size() <= bestRoot) continue;
      best = std::string(1, drive) + ":\\" + (relative == "." ? "" : relative.string());
      bestRoot = root.size();
    }
    if (best.empty()) return std::nullopt;
    dos = best;
  }
  std::replace(dos.begin(), dos.end(), '/', '\\');
  return dos;
}

}  // namespace platform
