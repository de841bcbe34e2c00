/*
 * Runs DOS path, search, directory and file calls against a real directory tree on the host and
 * checks the DOS names and error numbers they give. Most tests build the host side through the
 * fixture, call the platform functions with DOS spellings, and then compare either the returned
 * value or the names and bytes left on the host. The drive mappings, the current drive and the
 * current directory of each drive are state that carries over from call to call, so tables of
 * steps depend on their order while tables of cases do not. Tests that set drive variables or move
 * the working directory must call ResetPlatform afterwards for the change to count. Permission
 * checks run in a child process when the tests run as root.
 */
#include "platform/dos_fs.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/file_faults.h"
#include "tests/platform/dos_test_dir.h"

namespace platform {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class DosFsTest : public platform_test::DosTestDir {};

// Keeps the order of the entries, so comparing the result also checks the order in which FindFiles
// lists them.
std::vector<std::string> NamesOf(const std::vector<DirEntry>& entries) {
  std::vector<std::string> names;
  for (const DirEntry& e : entries) names.push_back(e.name);
  return names;
}

// Parts of a path that exist take the host's spelling, and parts that do not exist keep the
// caller's. So "\KS\DATA\NEW.DAT" becomes "KS/data/NEW.DAT": DATA is found as "data", while
// NEW.DAT is not there and stays as written.
TEST_F(DosFsTest, MapsDosPathsOntoHostPaths) {
  MakeHostFile("person.dat");
  MakeHostFile("KS/data/person.dat");
  MakeHostFile("Mixed/File.Txt");
  MapDrive('D', "ddrive");
  struct Case {
    const char* dosPath;
    const char* host;  // below the test directory; nullptr: no host path
  };
  const Case cases[] = {
      {"PERSON.DAT", "person.dat"},
      {"person.dat", "person.dat"},
      {"C:\\KS\\DATA\\PERSON.DAT", "KS/data/person.dat"},
      {"c:\\ks\\Data\\Person.Dat", "KS/data/person.dat"},
      {"C:/KS/DATA/PERSON.DAT", "KS/data/person.dat"},
      {"C:\\KS\\\\DATA\\PERSON.DAT", "KS/data/person.dat"},
      {"C:\\KS\\.\\DATA\\..\\DATA\\PERSON.DAT", "KS/data/person.dat"},
      {"\\KS\\DATA\\NEW.DAT", "KS/data/NEW.DAT"},
      {"KS\\NewDir\\X.Dat", "KS/NewDir/X.Dat"},
      {"C:\\KS\\..\\MIXED\\FILE.TXT", "Mixed/File.Txt"},
      // Above the drive root there is nothing, as on DOS.
      {"..\\..\\PERSON.DAT", nullptr},
      {"C:\\..\\KS\\..\\..\\MIXED\\FILE.TXT", nullptr},
      {"C:\\", ""},
      {"D:\\FILE.TXT", "ddrive/FILE.TXT"},
      {"D:FILE.TXT", "ddrive/FILE.TXT"},
      {"Q:\\FILE.TXT", nullptr},
      {"1:\\FILE.TXT", nullptr},
  };
  for (const Case& c : cases) {
    // There are three expectations: nullptr means HostPath returns an empty string, "" means the
    // drive root itself, and other text is a path below the test directory. The pointer has to be
    // tested before it is dereferenced.
    std::string expected = c.host ? (*c.host ? Host(c.host) : root_.string()) : "";
    EXPECT_EQ(HostPath(c.dosPath), expected) << c.dosPath;
  }
}

// A drive mapped for the run takes a letter nothing maps, from Z down, and
// gives it back.
TEST_F(DosFsTest, AFreeDriveIsMappedForTheRunAndGivenBack) {
  MakeHostFile("elsewhere/File.Ged");
  // With Z already taken, the search downwards has to skip it and settle on Y.
  MapDrive('Z', "zdrive");
  const char letter = MapFreeDrive(Host("elsewhere"));
  ASSERT_EQ(letter, 'Y');
  EXPECT_TRUE(FileExists("Y:\\FILE.GED"));
  EXPECT_EQ(HostPath("Y:\\FILE.GED"), Host("elsewhere/File.Ged"));
  UnmapDrive(letter);
  EXPECT_FALSE(FileExists("Y:\\FILE.GED"));
  UnmapDrive(CurrentDrive());
  EXPECT_TRUE(FileExists("C:\\ELSEWHERE\\FILE.GED")) << "the current drive stays";
}

// Drive C is rooted at "c" and drive E at "c/KS", and the program runs in "c/KS/Data". Both roots
// hold that directory, so the same place is DATA on E and KS\DATA on C.
TEST_F(DosFsTest, ProgramDirectoryBelowAMappedRootGivesItsDosPath) {
  MakeHostFile("c/KS/Data/person.dat");
  MakeHostFile("c/CONFIG.DAT");
  setenv("KINSTEAD_DRIVE_C", Host("c").c_str(), 1);
  setenv("KINSTEAD_DRIVE_E", Host("c/KS").c_str(), 1);
  std::filesystem::current_path(root_ / "c/KS/Data");
  // The variables and the working directory are set first, because the drives and the current
  // directories are worked out again here.
  ResetPlatform();
  // The deepest mapped root that holds the program directory is the current
  // drive; the other drive has the same directory as its current one.
  EXPECT_EQ(CurrentDrive(), 'E');
  EXPECT_EQ(CurrentDirectory('E'), "E:\\DATA");
  EXPECT_EQ(CurrentDirectory('C'), "C:\\KS\\DATA");
  EXPECT_EQ(HostPath("PERSON.DAT"), Host("c/KS/Data/person.dat"));
  EXPECT_EQ(HostPath("C:\\CONFIG.DAT"), Host("c/CONFIG.DAT"));
  EXPECT_EQ(HostPath("C:PERSON.DAT"), Host("c/KS/Data/person.dat"));
  // One level up from E:\DATA is the root of E, which is "c/KS" on the host, so the new name lands
  // there and not in "c".
  EXPECT_EQ(HostPath("..\\X.DAT"), Host("c/KS/X.DAT"));

  unsetenv("KINSTEAD_DRIVE_E");
  // Without E, drive C is the deepest root that still holds the program directory, so it becomes
  // current with the longer path.
  ResetPlatform();
  EXPECT_EQ(CurrentDrive(), 'C');
  EXPECT_EQ(CurrentDirectory('C'), "C:\\KS\\DATA");
}

// C and D are both mapped to a directory that does not hold the program directory. The first
// letter left, E, is then given the program directory as its root, which is why its current
// directory is a bare "E:\". F stays unmapped and reports an empty current directory.
TEST_F(DosFsTest, ProgramDirectoryOutsideAMappedDriveCGetsTheNextFreeDrive) {
  MakeHostDir("elsewhere");
  MakeHostDir("prog");
  setenv("KINSTEAD_DRIVE_C", Host("elsewhere").c_str(), 1);
  setenv("KINSTEAD_DRIVE_D", Host("elsewhere").c_str(), 1);
  std::filesystem::current_path(root_ / "prog");
  ResetPlatform();
  EXPECT_EQ(CurrentDrive(), 'E');
  EXPECT_EQ(CurrentDirectory('E'), "E:\\");
  EXPECT_EQ(HostPath("A.DAT"), Host("prog/A.DAT"));
  EXPECT_EQ(HostPath("C:\\A.DAT"), Host("elsewhere/A.DAT"));
  EXPECT_EQ(CurrentDirectory('F'), "");
}

// The steps run in order and each starts where the one before it ended. A step that fails must
// leave both the drive and the directory alone: "..\..\.." from C:\KS climbs past the root,
// returns 3 and stays in C:\KS.
TEST_F(DosFsTest, ChangesDirectoryAsDosDoes) {
  MakeHostDir("KS/Data");
  MakeHostDir("long_directory_name/sub");
  MakeHostFile("person.dat");
  MapDrive('D', "ddrive");
  MakeHostDir("ddrive/Work");
  struct Step {
    const char* path;
    int result;
    char drive;  // the current drive afterwards
    const char* directory;
  };
  // Each drive remembers its own directory, so "C:" after "D:\WORK" returns to C:\KS\DATA. An
  // unmapped drive gives 15 here, unlike a missing directory, which gives 3. Long names are
  // reported cut to eight characters, and that short form is accepted as input too:
  // LONG_DIRECTORY_NAME shows as LONG_DIR, and "\LONG_DIR" leads back to it.
  const Step steps[] = {
      {"KS", 0, 'C', "C:\\KS"},
      {"DATA", 0, 'C', "C:\\KS\\DATA"},
      {"..", 0, 'C', "C:\\KS"},
      {"..\\..\\..", 3, 'C', "C:\\KS"},
      {"..", 0, 'C', "C:\\"},
      {"\\ks\\data\\", 0, 'C', "C:\\KS\\DATA"},
      {"NOPE", 3, 'C', "C:\\KS\\DATA"},
      {"\\PERSON.DAT", 3, 'C', "C:\\KS\\DATA"},
      {"", 3, 'C', "C:\\KS\\DATA"},
      {"Q:\\", 15, 'C', "C:\\KS\\DATA"},
      {"D:\\WORK", 0, 'D', "D:\\WORK"},
      {"C:", 0, 'C', "C:\\KS\\DATA"},
      {"\\LONG_DIRECTORY_NAME\\SUB", 0, 'C', "C:\\LONG_DIR\\SUB"},
      {"\\LONG_DIR", 0, 'C', "C:\\LONG_DIR"},
      {"SUB", 0, 'C', "C:\\LONG_DIR\\SUB"},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(ChangeDirectory(step.path), step.result) << step.path;
    EXPECT_EQ(CurrentDrive(), step.drive) << step.path;
    EXPECT_EQ(CurrentDirectory(step.drive), step.directory) << step.path;
  }
  // Going back to C did not disturb the directory remembered for D.
  EXPECT_EQ(CurrentDirectory('D'), "D:\\WORK");
  // The directory was entered by its short name, but the host path must carry the full one.
  EXPECT_EQ(HostPath("X.TXT"), Host("long_directory_name/sub/X.TXT"));
  EXPECT_EQ(HostPath("D:X.TXT"), Host("ddrive/Work/X.TXT"));
}

TEST(DosPatternTest, MatchesAsDosFindFirstDoes) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"PERSON.DAT", "*.*", true},
      {"README", "*.*", true},
      {"PERSON.DAT", "*.DAT", true},
      {"PERSON.DAT", "*.GED", false},
      {"P1.NOT", "P*.NOT", true},
      {"P1234.NOT", "P*.NOT", true},
      {"F1.NOT", "P*.NOT", false},
      {"P1.BAK", "P*.NOT", false},
      {"README", "*", true},
      {"README.TXT", "*", false},
      {"README", "*.", true},
      {"README.TXT", "*.", false},
      {"X", "?", true},
      {"XY", "?", false},
      {"X.A", "?", false},
      {"P.NOT", "P?.NOT", true},
      {"P1.NOT", "P?.NOT", true},
      {"P12.NOT", "P?.NOT", false},
      {"person.dat", "PERSON.DAT", true},
      {"PERSON.DAT", "person.*", true},
      {"PERSONAL.DAT", "PERSON*X.DAT", true},  // DOS ignores what follows "*"
      {"AB.TXT", "A*B.TXT", true},
      {"FAMILY_T.GED", "FAMILY_TREE.GED", true},  // the name part is cut to 8
      {"A.GEDCOM", "*.GED", true},
      {".", "*.*", true},
      {"..", "*.*", true},
      {"..", "*.GED", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesDosPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
  }
}

// The mask adds to the plain files and does not filter them: "*.GED" with the directory bit still
// lists both files. Entries come in byte order of their host names, capitals first, so
// "family_tree_2020.ged" follows "Sub" although its short name FAMILY_T.GED would sort before
// P1.NOT.
TEST_F(DosFsTest, FindFilesListsByPatternAndMask) {
  for (const char* name : {"A.GED", "family_tree_2020.ged", "P1.NOT", "P22.NOT", "F1.NOT", "readme",
                           "x", ".hidden", "Sub/inner.ged"}) {
    MakeHostFile(name, "data");
  }
  MakeHostDir("Sub/Deep");
  struct Case {
    const char* pattern;
    uint8_t mask;
    std::vector<std::string> names;
  };
  // A drive root lists no "." or "..", while a subdirectory does when directories are asked for. A
  // leading dot marks a host file as hidden, and the dot is dropped from its DOS name. A missing
  // directory, an unmapped drive or a path without a pattern gives an empty list, not an error.
  const std::vector<Case> cases = {
      {"*.GED", 0, {"A.GED", "FAMILY_T.GED"}},
      {"*.GED", kAttrDirectory, {"A.GED", "FAMILY_T.GED"}},
      {"*.*", 0, {"A.GED", "F1.NOT", "P1.NOT", "P22.NOT", "FAMILY_T.GED", "README", "X"}},
      {"*.*",
       kAttrDirectory,
       {"A.GED", "F1.NOT", "P1.NOT", "P22.NOT", "SUB", "FAMILY_T.GED", "README", "X"}},
      {"*.*",
       kAttrHidden,
       {"HIDDEN", "A.GED", "F1.NOT", "P1.NOT", "P22.NOT", "FAMILY_T.GED", "README", "X"}},
      {"P*.NOT", 49, {"P1.NOT", "P22.NOT"}},
      {"?", 0, {"X"}},
      {"*", kAttrDirectory, {"SUB", "README", "X"}},
      {"SUB\\*.*", kAttrDirectory, {".", "..", "DEEP", "INNER.GED"}},
      {"sub\\*.*", 0, {"INNER.GED"}},
      {"C:\\SUB\\DEEP\\*.*", kAttrDirectory, {".", ".."}},
      {"C:\\SUB\\DEEP\\*.*", 0, {}},
      {"C:*.NOT", 0, {"F1.NOT", "P1.NOT", "P22.NOT"}},
      {"NOWHERE\\*.*", kAttrDirectory, {}},
      {"Q:\\*.*", kAttrDirectory, {}},
      {"SUB\\", kAttrDirectory, {}},
  };
  for (const Case& c : cases) {
    // The mask is cast because a uint8_t would be printed as a character.
    EXPECT_THAT(NamesOf(FindFiles(c.pattern, c.mask)), ElementsAreArray(c.names))
        << c.pattern << " mask " << int(c.mask);
  }
}

TEST_F(DosFsTest, FindFilesReportsSizeDateAttributesAndTheHostName) {
  MakeHostFile("family_tree_2020.ged", std::string(1234, 'g'));
  MakeHostFile("ro.txt", "r");
  MakeHostDir("Sub");
  std::filesystem::permissions(root_ / "ro.txt", std::filesystem::perms::owner_read);
  tm local{};
  local.tm_year = 1991 - 1900;
  // Months count from 0 in a tm, so 2 is March and the entry must report 3.
  local.tm_mon = 2;
  local.tm_mday = 5;
  local.tm_hour = 14;
  local.tm_min = 7;
  local.tm_sec = 30;
  // A value of -1 lets mktime work out whether daylight saving time applied on that date. The
  // stamp is built from local time because the entry is expected to report local time.
  local.tm_isdst = -1;
  // utimensat takes the access time first and the modification time second; both are set to the
  // same moment.
  timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Host("family_tree_2020.ged").c_str(), times, 0), 0);

  // The indexes used below rely on the byte order of the host names: "Sub",
  // "family_tree_2020.ged", "ro.txt".
  auto entries = FindFiles("*.*", kAttrDirectory);
  ASSERT_EQ(entries.size(), 3u);
  const DirEntry& sub = entries[0];
  EXPECT_EQ(sub.name, "SUB");
  EXPECT_EQ(sub.attributes, kAttrDirectory);
  const DirEntry& tree = entries[1];
  EXPECT_EQ(tree.name, "FAMILY_T.GED");
  EXPECT_EQ(tree.base, "FAMILY_T");
  EXPECT_EQ(tree.extension, "GED");
  EXPECT_EQ(tree.hostName, "family_tree_2020.ged");
  EXPECT_EQ(tree.size, 1234u);
  EXPECT_EQ(tree.attributes, kAttrArchive);
  EXPECT_EQ(tree.modified.year, 1991);
  EXPECT_EQ(tree.modified.month, 3);
  EXPECT_EQ(tree.modified.day, 5);
  EXPECT_EQ(tree.modified.hour, 14);
  EXPECT_EQ(tree.modified.minute, 7);
  EXPECT_EQ(tree.modified.second, 30);
  const DirEntry& ro = entries[2];
  EXPECT_EQ(ro.name, "RO.TXT");
  EXPECT_EQ(ro.attributes, kAttrArchive | kAttrReadOnly);

  // From inside SUB the listing gains "." and "..". The parent entry must keep both dots as its
  // base with an empty extension, and not be split at a dot as a file name is.
  ASSERT_EQ(ChangeDirectory("SUB"), 0);
  auto parent = FindFiles("*.*", kAttrDirectory);
  ASSERT_EQ(parent.size(), 2u);
  EXPECT_EQ(parent[1].name, "..");
  EXPECT_EQ(parent[1].base, "..");
  EXPECT_EQ(parent[1].extension, "");
  EXPECT_EQ(parent[1].attributes, kAttrDirectory);
}

// A short form such as FAMILY_T.GED is good enough for reading a longer host name, but writing
// through it must not destroy that file, since the caller may mean a different one.
TEST_F(DosFsTest, LongNameOpensByItsShortFormButIsNeverOverwrittenThroughIt) {
  MakeHostFile("family_tree_2020.ged", "0 HEAD\r\n");
  auto text = ReadWholeFile("FAMILY_T.GED");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "0 HEAD\r\n");
  EXPECT_TRUE(FileExists("family_t.ged"));

  // The write creates a second file that really has the short name, and the long-named file keeps
  // its bytes.
  ReplaceWholeFile("FAMILY_T.GED", "new");
  EXPECT_EQ(ReadHostFile("family_tree_2020.ged"), "0 HEAD\r\n");
  EXPECT_EQ(ReadHostFile("FAMILY_T.GED"), "new");
  EXPECT_EQ(*ReadWholeFile("family_t.ged"), "new");  // the real name now comes first
}

// The first spelling of a name wins. Writing MIXEDCASE.TXT replaces the contents of
// "MixedCase.Txt" without renaming it or adding a second file, and "newdir" leads into "NewDir".
TEST_F(DosFsTest, NewNamesAreCreatedAsSpelledAndExistingOnesAreReused) {
  ReplaceWholeFile("MixedCase.Txt", "one");
  ReplaceWholeFile("MIXEDCASE.TXT", "two");
  EXPECT_EQ(MakeDirectory("NewDir"), 0);
  ReplaceWholeFile("newdir\\Inner.DAT", "three");
  EXPECT_THAT(HostNames(""), ElementsAreArray({"MixedCase.Txt", "NewDir"}));
  EXPECT_EQ(ReadHostFile("MixedCase.Txt"), "two");
  EXPECT_THAT(HostNames("NewDir"), ElementsAreArray({"Inner.DAT"}));
}

// The steps share one tree and depend on their order. Removing KS\EMPTY a second time gives 3
// because the first removal worked, and removing NEW gives 16 because the step before made it the
// current directory.
TEST_F(DosFsTest, DirectoryAndFileOperationsReturnDosErrorNumbers) {
  MakeHostFile("KS/data/person.dat", "p");
  MakeHostFile("other.dat", "o");
  MakeHostDir("KS/empty");
  MakeHostFile("full/x.txt");
  MapDrive('D', "ddrive");
  struct Step {
    const char* what;
    std::function<int()> run;
    int result;
  };
  // In the rename that only changes letter case, the new name already resolves to the file being
  // renamed. It must succeed and not be refused with 5 like a rename onto another existing file.
  const std::vector<Step> steps = {
      {"mkdir new", [] { return MakeDirectory("NEW"); }, 0},
      {"mkdir existing", [] { return MakeDirectory("new"); }, 5},
      {"mkdir over a file", [] { return MakeDirectory("KS\\DATA\\PERSON.DAT"); }, 5},
      {"mkdir missing parent", [] { return MakeDirectory("MISSING\\SUB"); }, 3},
      {"mkdir unmapped drive", [] { return MakeDirectory("Q:\\X"); }, 3},
      {"mkdir wildcard", [] { return MakeDirectory("NEW*"); }, 3},
      {"rmdir empty", [] { return RemoveDirectory("KS\\EMPTY"); }, 0},
      {"rmdir again", [] { return RemoveDirectory("KS\\EMPTY"); }, 3},
      {"rmdir not empty", [] { return RemoveDirectory("FULL"); }, 5},
      {"erase missing file", [] { return RemoveFile("KS\\DATA\\NOPE.DAT"); }, 2},
      {"erase in missing dir", [] { return RemoveFile("KS\\NODIR\\X.DAT"); }, 3},
      {"erase a directory", [] { return RemoveFile("FULL"); }, 5},
      {"erase any case", [] { return RemoveFile("FULL\\X.TXT"); }, 0},
      {"rename", [] { return RenameFile("KS\\DATA\\PERSON.DAT", "KS\\DATA\\PERSON.BAK"); }, 0},
      {"rename missing", [] { return RenameFile("KS\\DATA\\PERSON.DAT", "KS\\DATA\\P.BAK"); }, 2},
      {"rename across drives", [] { return RenameFile("KS\\DATA\\PERSON.BAK", "D:\\P.BAK"); }, 17},
      {"rename onto existing", [] { return RenameFile("KS\\DATA\\PERSON.BAK", "OTHER.DAT"); }, 5},
      {"rename to a wildcard", [] { return RenameFile("OTHER.DAT", "*.DAT"); }, 3},
      {"rename into missing dir", [] { return RenameFile("OTHER.DAT", "NODIR\\O.DAT"); }, 3},
      {"move to another dir",
       [] { return RenameFile("KS\\DATA\\PERSON.BAK", "FULL\\..\\NEW\\PERSON.DAT"); }, 0},
      {"rename letter case", [] { return RenameFile("NEW\\PERSON.DAT", "NEW\\Person.Dat"); }, 0},
      {"cd new", [] { return ChangeDirectory("NEW"); }, 0},
      {"rmdir current", [] { return RemoveDirectory("\\NEW"); }, 16},
      {"rmdir root", [] { return RemoveDirectory("\\"); }, 5},
  };
  for (const Step& step : steps) EXPECT_EQ(step.run(), step.result) << step.what;
  // What remains shows that the refused steps changed nothing. The file "person.dat" went to
  // PERSON.BAK, then to NEW\PERSON.DAT, then to "Person.Dat", and still holds its one byte, while
  // "other.dat" was neither overwritten nor moved.
  EXPECT_THAT(HostNames(""), ElementsAreArray({"KS", "NEW", "ddrive", "full", "other.dat"}));
  EXPECT_THAT(HostNames("KS"), ElementsAreArray({"data"}));
  EXPECT_THAT(HostNames("KS/data"), IsEmpty());
  EXPECT_THAT(HostNames("NEW"), ElementsAreArray({"Person.Dat"}));
  EXPECT_EQ(ReadHostFile("NEW/Person.Dat"), "p");
  EXPECT_EQ(ReadHostFile("other.dat"), "o");
}

TEST_F(DosFsTest, ExistenceTestsSeeChangesMadeOnTheHost) {
  // Asking before the file exists matters: an answer remembered from this call would make the next
  // check fail.
  EXPECT_FALSE(FileExists("NOTE.TXT"));
  MakeHostFile("note.txt");
  EXPECT_TRUE(FileExists("NOTE.TXT"));
  EXPECT_FALSE(DirectoryExists("NOTE.TXT"));
  std::filesystem::remove(root_ / "note.txt");
  EXPECT_FALSE(FileExists("NOTE.TXT"));
  MakeHostDir("note.txt");
  EXPECT_FALSE(FileExists("NOTE.TXT"));
  EXPECT_TRUE(DirectoryExists("NOTE.TXT"));
  EXPECT_TRUE(DirectoryExists("C:\\"));
  EXPECT_TRUE(DirectoryExists("C:"));
  EXPECT_FALSE(DirectoryExists("Q:\\"));

  // A directory replaced under the same name is read afresh.
  MakeHostFile("old/a.txt");
  // This reads the listing of OLD before the directory is swapped for another of the same name, so
  // a stale listing would still show A.TXT.
  EXPECT_TRUE(FileExists("OLD\\A.TXT"));
  std::filesystem::rename(root_ / "old", root_ / "gone");
  MakeHostFile("old/b.txt");
  EXPECT_FALSE(FileExists("OLD\\A.TXT"));
  EXPECT_TRUE(FileExists("OLD\\B.TXT"));
  EXPECT_TRUE(FileExists("GONE\\A.TXT"));

  // Of two names in different letter case the first in byte order is used;
  // when it goes, the other one is found.
  MakeHostFile("data.txt", "lower");
  MakeHostFile("Data.txt", "mixed");
  // "D" comes before "d" in byte order, so "Data.txt" is chosen although "data.txt" was made
  // first.
  EXPECT_EQ(HostPath("DATA.TXT"), Host("Data.txt"));
  std::filesystem::remove(root_ / "Data.txt");
  EXPECT_EQ(HostPath("DATA.TXT"), Host("data.txt"));
  EXPECT_EQ(*ReadWholeFile("DATA.TXT"), "lower");
  std::filesystem::rename(root_ / "data.txt", root_ / "renamed.txt");
  EXPECT_FALSE(FileExists("DATA.TXT"));
  EXPECT_TRUE(FileExists("RENAMED.TXT"));
}

// Each name is looked up before it is created, so the directory's listing has to pick up 300
// additions one by one between lookups.
TEST_F(DosFsTest, ManyNewFilesInOneDirectoryAreAllFound) {
  ASSERT_EQ(MakeDirectory("NOTES"), 0);
  for (int n = 1; n <= 300; ++n) {
    std::string name = "NOTES\\P" + std::to_string(n) + ".NOT";
    EXPECT_FALSE(FileExists(name));
    TextWriter writer = TextWriter::Create(name);
    writer.WriteLine(std::to_string(n));
    writer.Close();
  }
  EXPECT_EQ(FindFiles("NOTES\\P*.NOT", 0).size(), 300u);
  EXPECT_TRUE(FileExists("notes\\p150.not"));
  EXPECT_EQ(*ReadWholeFile("notes\\p299.not"), "299\r\n");
}

// ".." above the drive root is one error, whether a file is opened, created,
// tested or removed: never the file of that name in the root.
TEST_F(DosFsTest, DotDotAboveTheRootIsPathNotFoundForEveryUse) {
  MakeHostFile("PERSON.DAT", "p");
  MakeHostDir("KS");
  // From KS one ".." reaches the root, and a second goes above it.
  ASSERT_EQ(ChangeDirectory("KS"), 0);
  for (const char* path : {"..\\..\\PERSON.DAT", "\\..\\PERSON.DAT", "C:..\\..\\PERSON.DAT"}) {
    SCOPED_TRACE(path);
    int error = 0;
    // The root does hold a PERSON.DAT, so code that stopped at the root would open it here, and
    // the Create below would empty it.
    EXPECT_FALSE(DosFile::TryOpen(path, OpenMode::Read, error));
    EXPECT_EQ(error, 3);
    EXPECT_FALSE(DosFile::TryOpen(path, OpenMode::Create, error));
    EXPECT_EQ(error, 3);
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(NewFileProblem(path), 3);
    EXPECT_EQ(LocateFile(path), std::nullopt);
    EXPECT_EQ(RemoveFile(path), 3);
    EXPECT_EQ(MakeDirectory(path), 3);
  }
  EXPECT_TRUE(FileExists("..\\PERSON.DAT"));  // one level up is the root
  // The refused Create and RemoveFile left the file in the root untouched.
  EXPECT_EQ(ReadHostFile("PERSON.DAT"), "p");
}

// Names that reach one file through letter case, "..", another drive or a
// link are the same file; a new name is the same as another spelling of it
// in the same directory.
TEST_F(DosFsTest, SameFileComparesWhereFilesLie) {
  MakeHostFile("DATA/person.dat", "p");
  MakeHostFile("DATA/family.dat", "f");
  MakeHostDir("OTHER");
  MapDrive('D', "DATA");
  std::filesystem::create_directory_symlink(root_ / "DATA", root_ / "LINKDIR");
  std::filesystem::create_symlink(root_ / "DATA/person.dat", root_ / "OTHER/p.lnk");
  // This gives "person.dat" a second name on disk, so it is expected to be aliased whichever path
  // leads to it. "family.dat" can also be reached through D: and LINKDIR, but those are only other
  // routes to its directory, and it is not aliased.
  std::filesystem::create_hard_link(root_ / "DATA/person.dat", root_ / "OTHER/hard.dat");
  struct Case {
    const char* a;
    const char* b;
    bool same;
    bool aliasedA;
  };
  const Case cases[] = {
      {"DATA\\PERSON.DAT", "data\\Person.Dat", true, true},
      {"DATA\\PERSON.DAT", "OTHER\\..\\DATA\\PERSON.DAT", true, true},
      {"DATA\\PERSON.DAT", "D:\\PERSON.DAT", true, true},
      {"DATA\\PERSON.DAT", "LINKDIR\\PERSON.DAT", true, true},
      {"OTHER\\P.LNK", "DATA\\PERSON.DAT", true, true},
      {"OTHER\\HARD.DAT", "DATA\\PERSON.DAT", true, true},
      {"DATA\\FAMILY.DAT", "DATA\\PERSON.DAT", false, false},
      {"DATA\\EVENT1.DAT", "LINKDIR\\event1.dat", true, false},
      {"DATA\\EVENT1.DAT", "OTHER\\EVENT1.DAT", false, false},
      {"DATA\\EVENT1.DAT", "DATA\\PERSON.DAT", false, false},
  };
  // Files that do not exist can be located too, provided their directory does. EVENT1.DAT is
  // compared by directory and name, so it is the same through LINKDIR in another letter case but
  // different in OTHER.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " ~ " + c.b);
    const auto a = LocateFile(c.a);
    const auto b = LocateFile(c.b);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(SameFile(*a, *b), c.same);
    EXPECT_EQ(a->aliased, c.aliasedA);
  }
  EXPECT_EQ(LocateFile("NODIR\\X.DAT"), std::nullopt);
}

TEST_F(DosFsTest, FreeSpaceComesFromTheDriveDirectory) {
  // The struct keyword is needed because a function of the same name hides the type.
  struct statvfs vfs;
  ASSERT_EQ(statvfs(root_.c_str(), &vfs), 0);
  // Uses the blocks available to ordinary users, counted in fragment-size units. Both factors are
  // widened before the multiplication so that the product is formed in 64 bits.
  const int64_t host = static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
  const int64_t slack = 64 * 1024 * 1024;  // other programs may write meanwhile
  EXPECT_NEAR(static_cast<double>(FreeSpace("C:\\")), static_cast<double>(host), slack);
  EXPECT_NEAR(static_cast<double>(FreeSpace("")), static_cast<double>(host), slack);
  // Directories that do not exist on a mapped drive still give the free space of that drive; an
  // unmapped drive gives -1.
  EXPECT_NEAR(static_cast<double>(FreeSpace("C:\\NO\\SUCH\\DIR\\")), static_cast<double>(host),
              slack);
  EXPECT_GT(FreeSpace("C:"), 0);
  EXPECT_EQ(FreeSpace("Q:\\"), -1);
}

// Runs a check with the permissions of an ordinary user: as root every
// permission test would pass. The result is the child's exit code.
int RunUnprivileged(const std::function<int()>& check) {
  // An ordinary user is already bound by the permissions, so the check can run in this process.
  if (geteuid() != 0) return check();
  pid_t pid = fork();
  if (pid == 0) {
    // The group has to go first: once the user id is no longer root, the process may not change
    // its group. Exit code 254 keeps a failed switch apart from the DOS error numbers the checks
    // return.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(254);
    // _exit ends the child without running the exit handlers or flushing the output buffers it
    // copied from the test process. An exit code holds eight bits, so a check has to return a
    // value from 0 to 255.
    _exit(check());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal gives -1, which none of the expected results equals.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(DosFsTest, ReadOnlyDirectoryAndFileDenyAccess) {
  MakeHostFile("locked/x.dat", "x");
  MakeHostFile("ro.dat", "r");
  namespace fs = std::filesystem;
  // The child of a root run is neither owner nor group, so the bits for others decide what it may
  // do. Without read and search rights on the root directory it could not reach the files at all.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  // Without the write bit no name can be added, removed or renamed in the directory, whatever the
  // permissions of the files in it.
  fs::permissions(root_ / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(root_ / "ro.dat", fs::perms::owner_read | fs::perms::others_read);
  // Returns 0 when the open succeeds, since the error then keeps its starting value.
  auto openError = [](const char* path, OpenMode mode) {
    int error = 0;
    DosFile::TryOpen(path, mode, error);
    return error;
  };
  struct Case {
    const char* what;
    std::function<int()> run;
  };
  const std::vector<Case> cases = {
      {"mkdir in read-only dir", [] { return MakeDirectory("LOCKED\\SUB"); }},
      {"erase in read-only dir", [] { return RemoveFile("LOCKED\\X.DAT"); }},
      {"create in read-only dir", [&] { return openError("LOCKED\\NEW.DAT", OpenMode::Create); }},
      {"write a read-only file", [&] { return openError("RO.DAT", OpenMode::ReadWrite); }},
      {"rename in read-only dir", [] { return RenameFile("LOCKED\\X.DAT", "LOCKED\\Y.DAT"); }},
  };
  for (const Case& c : cases) EXPECT_EQ(RunUnprivileged(c.run), 5) << c.what;
  // Reading the same file still works, so the errors above come from the missing write permission
  // and not from a path the user cannot reach.
  EXPECT_EQ(RunUnprivileged([&] { return openError("RO.DAT", OpenMode::Read); }), 0);
}

// Within trusted listings a new file is created in one host open, found
// again in any letter case, and a file another program removed meanwhile is
// created afresh rather than reported missing; after them another program's
// new file is seen.
TEST_F(DosFsTest, TrustedListingsCreateInOneOpenAndStillSeeOtherPrograms) {
  MakeHostFile("NOTES/old.not", "old");
  ASSERT_TRUE(FileExists("NOTES\\OLD.NOT"));  // the listing is read and watched
  int opens = 0;
  // The hook only counts: returning 0 lets the call go through to the host.
  FileFaultScope count([&opens](const FileCall& call) {
    if (call.kind == FileCallKind::Open) ++opens;
    return 0;
  });
  {
    TrustedListings trusted;
    TextWriter note = TextWriter::Create("NOTES\\P1.NOT");
    note.WriteLine("Born 1850");
    note.Close();
    // This has to be checked before the second Create, which would add to the count.
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(FileExists("notes\\p1.not"));
    // Removed behind the platform's back, so the trusted listing may still name "old.not" when it
    // is created next.
    std::filesystem::remove(Host("NOTES/old.not"));
    TextWriter again = TextWriter::Create("NOTES\\OLD.NOT");
    again.WriteLine("new");
    again.Close();
    // The file carries the new spelling, which shows it was made afresh and not reopened under its
    // old name.
    EXPECT_EQ(ReadHostFile("NOTES/OLD.NOT"), "new\r\n");
    // Made on the host while listings are trusted; it only has to be visible once the scope has
    // ended.
    MakeHostFile("NOTES/other.not", "x");
  }
  EXPECT_TRUE(FileExists("NOTES\\OTHER.NOT"));
  EXPECT_THAT(HostNames("NOTES"), ElementsAreArray({"OLD.NOT", "P1.NOT", "other.not"}));
}

}  // namespace
}  // namespace platform
