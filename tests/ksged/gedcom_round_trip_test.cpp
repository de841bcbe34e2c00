// The whole-database GEDCOM export read back by the importer. A generated
// database, with a few persons and families added that fill every field, is
// exported from the command line with every option on and imported from the
// command line into an empty database in a fresh program directory. Every
// person, family and supplementary record and every note file must come back
// field for field, except for what the dialect cannot carry: each such field
// is named in the tables of limits below with the reason, and the rule there
// turns the exported record into the one the import must give back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "config/config_record.h"
#include "config/config_state.h"
#include "ksged/export_options.h"
#include "ksged/export_output.h"
#include "ksged/export_run.h"
#include "ksged/import_run.h"
#include "ksged/import_state.h"
#include "ksged/ksged_program.h"
#include "platform/dos_fs.h"
#include "platform/headless_backend.h"
#include "platform/terminal.h"
#include "screens/load_configuration.h"
#include "store/family_record.h"
#include "store/file_set.h"
#include "store/flag_set.h"
#include "store/person_record.h"
#include "store/supplementary.h"
#include "tests/support/link_check.h"
#include "tools/database_generator.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Kind = store::SupplementaryKind;
using Lines = std::vector<std::string>;
using Places = std::array<std::string, 4>;

// Database sizes its per-kind arrays with this count and indexes them by the kind cast to an
// integer, so the kinds must run without gaps from 0 to kKinds - 1.
constexpr int kKinds = store::kSupplementaryKindCount;

// ---- Host files ----

Bytes ReadHost(const fs::path& path) {
  // A file that can't be opened gives an empty vector rather than an error, so Database::Read sees
  // a missing record file as one with no records. Binary mode keeps the bytes as they are on disk.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Text is written byte for byte, so the caller supplies the CR LF pairs itself, as JoinCrLf does.
// An empty text still creates the file, which AddEdgeChild relies on to get a note file that
// exists but has no lines.
void WriteHost(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Appends one record to a record file; returns its record number.
template <size_t N>
uint16_t AppendRecord(const fs::path& path, const std::array<uint8_t, N>& bytes) {
  // The size has to be read before the append, since it is the count of records already there that
  // gives the new number: a file holding record 0 alone gives 1. The file must exist, because
  // file_size throws otherwise.
  const auto number = static_cast<uint16_t>(fs::file_size(path) / N);
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(reinterpret_cast<const char*>(bytes.data()), N);
  return number;
}

// Every CR LF ends a line, so a final one adds no empty line after it: "a\r\n\r\n" gives "a" and
// "", and an empty text gives no lines at all. A last line without CR LF is still returned.
Lines SplitCrLf(const std::string& text) {
  Lines lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find("\r\n", start);
    // When no CR LF is left, npos is passed on as the length, and substr then takes everything up
    // to the end of the text.
    lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return lines;
}

// The last line gets its CR LF too, which makes this the inverse of SplitCrLf: a trailing empty
// line survives joining and splitting.
std::string JoinCrLf(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The store gives a DOS path with backslashes, which a POSIX host would take as part of one file
// name; they become slashes before the path is hung under the root. The same notes path is used
// for the source and the target database.
fs::path NoteHostPath(const fs::path& root, store::NoteKind kind, uint32_t n) {
  std::string dos = store::NoteFilePath(kind, n, tools::kGeneratedNotesPath, false);
  std::replace(dos.begin(), dos.end(), '\\', '/');
  return root / dos;
}

// ---- A database as its files hold it ----

struct Database {
  // Kept because NoteLines opens note files on demand under this directory, while the record files
  // are held in memory. The directory must therefore still exist when notes are compared.
  fs::path root;
  std::vector<store::PersonRecord> persons;  // [0] is record 0
  // Indexed by record number like the persons: record 0 is kept as an element, so families[n] is
  // record n and the loops over real records begin at 1.
  std::vector<store::FamilyRecord> families;
  std::array<Bytes, kKinds> supplementary;

  // Persons and families are unpacked at once, whereas supplementary files stay as raw bytes,
  // because the record type depends on the kind and is known first in Owned.
  static Database Read(const fs::path& root) {
    Database db;
    db.root = root;
    const Bytes persons = ReadHost(root / "DATA/PERSON.DAT");
    // The condition tests the end of the record, so an incomplete record at the end of the file is
    // ignored instead of being unpacked from too few bytes.
    for (size_t at = 0; at + store::kPersonRecordSize <= persons.size();
         at += store::kPersonRecordSize)
      db.persons.push_back(
          store::UnpackPerson(std::span(persons).subspan(at, store::kPersonRecordSize)));
    const Bytes families = ReadHost(root / "DATA/FAMILY.DAT");
    for (size_t at = 0; at + store::kFamilyRecordSize <= families.size();
         at += store::kFamilyRecordSize)
      db.families.push_back(
          store::UnpackFamily(std::span(families).subspan(at, store::kFamilyRecordSize)));
    for (int k = 0; k < kKinds; ++k)
      db.supplementary[k] =
          ReadHost(root / "DATA" / std::string(store::FileNameOf(static_cast<Kind>(k))));
    // This has to follow the loading of the supplementary bytes, since the index is built from
    // them and Owned finds nothing without it.
    db.IndexOwners();
    return db;
  }

  // Record 0 is included in the count, so a file with no real records gives 1.
  // ExpectSupplementaryKind allows for that with its "+ 1".
  size_t RecordsOf(Kind kind) const {
    return supplementary[static_cast<size_t>(kind)].size() / store::RecordSizeOf(kind);
  }

  // The first record of the kind owned by `owner` and its record number, as
  // the writer's lookup finds it.
  template <class R>
  std::optional<std::pair<uint16_t, R>> Owned(Kind kind, uint16_t owner) const {
    // The caller must pair the kind with its own record type, because nothing here checks that R
    // belongs to it. Event1 and Event2 share EventRecord, so the kind can't be derived from R
    // alone.
    const auto& first = firstOwned[static_cast<size_t>(kind)];
    const auto found = first.find(owner);
    if (found == first.end()) return std::nullopt;
    const Bytes& bytes = supplementary[static_cast<size_t>(kind)];
    R record;
    // The offset is counted in R::kSize while IndexOwners counted in RecordSizeOf(kind). The two
    // must agree, or the slice would start in the middle of another record.
    store::Unpack(std::span(bytes).subspan(found->second * R::kSize, R::kSize), record);
    return std::pair{found->second, record};
  }
  // Per kind: owner -> the lowest record number it owns.
  std::array<std::map<uint16_t, uint16_t>, kKinds> firstOwned;

  // Builds the map that Owned searches, in one pass over each file, so that the many lookups by
  // person don't scan the bytes again.
  void IndexOwners() {
    for (int k = 0; k < kKinds; ++k) {
      const Bytes& bytes = supplementary[k];
      const size_t size = store::RecordSizeOf(static_cast<Kind>(k));
      // Record 0 belongs to nobody and is skipped. The bound on (n + 1) * size leaves out an
      // incomplete last record.
      for (size_t n = 1; (n + 1) * size <= bytes.size(); ++n) {
        // The owner is the second 16-bit field, low byte first: bytes 0x2C 0x01 give 0x012C, which
        // is person 300.
        const auto owner = static_cast<uint16_t>(bytes[n * size + 2] | bytes[n * size + 3] << 8);
        // emplace leaves an existing entry alone, and the numbers rise, so an owner with several
        // records keeps the lowest. Assigning with [] would leave the highest one instead.
        firstOwned[k].emplace(owner, static_cast<uint16_t>(n));
      }
    }
  }

  // Two cases are kept apart: no value means that the file doesn't exist, an empty list that it
  // exists without text. CarriesNoteFile treats both as nothing to export, but the test also
  // checks that no file was created where none is expected.
  std::optional<Lines> NoteLines(store::NoteKind kind, uint32_t n) const {
    const fs::path path = NoteHostPath(root, kind, n);
    if (!fs::exists(path)) return std::nullopt;
    const Bytes bytes = ReadHost(path);
    return SplitCrLf(std::string(bytes.begin(), bytes.end()));
  }
};

// ---- Records as named fields ----

struct FieldList {
  // An ordered list, not a map: ExpectSameFields compares by position, so both lists of a
  // comparison must come from the same Fields overload.
  std::vector<std::pair<std::string, std::string>> items;
  void Add(const std::string& name, const std::string& value) { items.emplace_back(name, value); }
  void Add(const std::string& name, uint32_t value) { Add(name, std::to_string(value)); }
  template <size_t N>
  void Add(const std::string& name, const std::array<std::string, N>& values) {
    // Entries are labelled from 1, so the C++ element AddressLine[1] is reported as
    // "AddressLine[2]", which is also how the tables of limits name it.
    for (size_t k = 0; k < N; ++k) Add(name + "[" + std::to_string(k + 1) + "]", values[k]);
  }
};

// A note file's lines come back with every character: a line longer than a
// note file line (255 characters) comes back as several lines of at most 255
// characters that join to it; every other line comes back as it is.
void ExpectSameNoteText(const std::string& what, const Lines& expected, const Lines& actual) {
  // The comparison doesn't fix where a long line is cut. A line of 300 characters may return as
  // 255 + 45 or as 250 + 50, as long as no piece exceeds 255 and the pieces join to the original.
  constexpr size_t kNoteFileLine = 255;
  size_t next = 0;
  for (const std::string& line : expected) {
    std::string joined;
    // The body runs at least once, so an empty expected line uses up exactly one actual line. With
    // a plain while loop it would use none, and all later lines would be compared one off.
    do {
      // A fatal assertion leaves just this helper, so the test carries on with the next record. It
      // also keeps the index below within the list.
      ASSERT_LT(next, actual.size())
          << what << ": lines missing from «" << line.substr(0, 40) << "»";
      EXPECT_LE(actual[next].size(), kNoteFileLine) << what;
      joined += actual[next++];
    } while (joined.size() < line.size());
    EXPECT_EQ(joined, line) << what;
  }
  // Catches lines added at the end, which the loop can't see because it stops with the last
  // expected line.
  EXPECT_EQ(next, actual.size()) << what << ": more lines than were exported";
}

void ExpectSameFields(const std::string& what, const FieldList& expected, const FieldList& actual) {
  // Must be fatal: the loop indexes both lists with the same i. The fields themselves use EXPECT,
  // so one run reports every field that differs in a record.
  ASSERT_EQ(expected.items.size(), actual.items.size()) << what;
  for (size_t i = 0; i < expected.items.size(); ++i)
    EXPECT_EQ(expected.items[i].second, actual.items[i].second)
        << what << ", field " << expected.items[i].first;
}

// A field missing from this list is not compared, and a loss in the round trip would go unnoticed.
// A field added to the record therefore has to be added here too; the same holds for the overloads
// below.
FieldList Fields(const store::PersonRecord& p) {
  FieldList f;
  f.Add("RecordNumber", p.RecordNumber);
  f.Add("Sex", p.Sex);
  f.Add("IdNumber", p.IdNumber);
  f.Add("Surname", p.Surname);
  f.Add("FirstName", p.FirstName);
  f.Add("Middle1", p.Middle1);
  f.Add("Middle2", p.Middle2);
  f.Add("TitleOrNickname", p.TitleOrNickname);
  f.Add("Suffix", p.Suffix);
  f.Add("BirthDate", p.BirthDate);
  f.Add("BirthDateCode", p.BirthDateCode);
  f.Add("BirthPlace", p.BirthPlace);
  f.Add("BirthPlaceCode", p.BirthPlaceCode);
  f.Add("DeathDate", p.DeathDate);
  f.Add("DeathDateCode", p.DeathDateCode);
  f.Add("DeathPlace", p.DeathPlace);
  f.Add("DeathPlaceCode", p.DeathPlaceCode);
  f.Add("BurialKind", p.BurialKind);
  f.Add("BurialDate", p.BurialDate);
  f.Add("BurialDateCode", p.BurialDateCode);
  f.Add("BurialPlace", p.BurialPlace);
  f.Add("BurialPlaceCode", p.BurialPlaceCode);
  f.Add("FatherRecord", p.FatherRecord);
  f.Add("MotherRecord", p.MotherRecord);
  f.Add("ParentFamily", p.ParentFamily);
  f.Add("PersonFlags", p.PersonFlags);
  f.Add("NameOrder", p.NameOrder);
  f.Add("SpouseCount", p.SpouseCount);
  // All slots are listed, used or not, so the position of a marriage and the emptiness of the
  // other slots are checked as well. That is why the limits must rebuild the whole array.
  for (size_t k = 0; k < p.Spouses.size(); ++k) {
    const std::string entry = "Spouses[" + std::to_string(k + 1) + "].";
    f.Add(entry + "SpouseRecord", p.Spouses[k].SpouseRecord);
    f.Add(entry + "SpouseFamily", p.Spouses[k].SpouseFamily);
    f.Add(entry + "SpouseMarriageDate", p.Spouses[k].SpouseMarriageDate);
    f.Add(entry + "SpouseDivorceDate", p.Spouses[k].SpouseDivorceDate);
  }
  f.Add("Deleted", p.Deleted);
  return f;
}

// The children are compared slot by slot along with the count, so a gap left open or a child in
// the wrong place shows up even when the count is right.
FieldList Fields(const store::FamilyRecord& r) {
  FieldList f;
  f.Add("RecordNumber", r.RecordNumber);
  f.Add("HusbandRecord", r.HusbandRecord);
  f.Add("WifeRecord", r.WifeRecord);
  f.Add("MarriageDate", r.MarriageDate);
  f.Add("MarriageDateCode", r.MarriageDateCode);
  f.Add("MarriagePlace", r.MarriagePlace);
  f.Add("MarriagePlaceCode", r.MarriagePlaceCode);
  f.Add("DivorceDate", r.DivorceDate);
  f.Add("DivorceDateCode", r.DivorceDateCode);
  for (size_t k = 0; k < r.Children.size(); ++k)
    f.Add("Children[" + std::to_string(k + 1) + "]", r.Children[k]);
  f.Add("ChildCount", r.ChildCount);
  f.Add("FamilyHasNotes", r.FamilyHasNotes);
  f.Add("Deleted", r.Deleted);
  return f;
}

// Both fields are numbers that change on import. The kRenumbered rules translate them before the
// comparison, for every supplementary kind alike.
template <class R>
FieldList Head(const R& r) {
  FieldList f;
  f.Add("RecordNumber", r.RecordNumber);
  f.Add("OwnerRecord", r.OwnerRecord);
  return f;
}

FieldList Fields(const store::EventRecord& r) {
  FieldList f = Head(r);
  f.Add("EventDate", r.EventDate);
  f.Add("EventDateCode", r.EventDateCode);
  f.Add("EventPlace", r.EventPlace);
  f.Add("EventNote", r.EventNote);
  return f;
}

FieldList Fields(const store::CensusRecord& r) {
  FieldList f = Head(r);
  f.Add("CensusYear", r.CensusYear);
  f.Add("CensusPlace", r.CensusPlace);
  return f;
}

FieldList Fields(const store::AddressRecord& r) {
  FieldList f = Head(r);
  f.Add("AddressLine", r.AddressLine);
  f.Add("Phone", r.Phone);
  f.Add("InAddressList", r.InAddressList);
  f.Add("FamilyAddress", r.FamilyAddress);
  f.Add("MailTo", r.MailTo);
  return f;
}

FieldList Fields(const store::NameChangeRecord& r) {
  FieldList f = Head(r);
  f.Add("ChangeDate", r.ChangeDate);
  f.Add("ChangeDateCode", r.ChangeDateCode);
  f.Add("NewSurname", r.NewSurname);
  f.Add("NewFirstName", r.NewFirstName);
  f.Add("NewMiddle1", r.NewMiddle1);
  f.Add("NewMiddle2", r.NewMiddle2);
  f.Add("NewSuffix", r.NewSuffix);
  f.Add("NewNameOrder", r.NewNameOrder);
  f.Add("ChangeNote", r.ChangeNote);
  return f;
}

FieldList Fields(const store::ImmigrationRecord& r) {
  FieldList f = Head(r);
  f.Add("ImmigrationDate", r.ImmigrationDate);
  f.Add("ImmigrationDateCode", r.ImmigrationDateCode);
  f.Add("EmigratedFrom", r.EmigratedFrom);
  f.Add("NaturalizationDate", r.NaturalizationDate);
  f.Add("NaturalizationDateCode", r.NaturalizationDateCode);
  f.Add("ImmigratedTo", r.ImmigratedTo);
  f.Add("ImmigrationNote", r.ImmigrationNote);
  return f;
}

FieldList Fields(const store::PassengerListRecord& r) {
  FieldList f = Head(r);
  f.Add("ShipName", r.ShipName);
  f.Add("EmbarkPort", r.EmbarkPort);
  f.Add("EmbarkDate", r.EmbarkDate);
  f.Add("EmbarkDateCode", r.EmbarkDateCode);
  f.Add("ArrivalPort", r.ArrivalPort);
  f.Add("ArrivalDate", r.ArrivalDate);
  f.Add("ArrivalDateCode", r.ArrivalDateCode);
  f.Add("ListNote", r.ListNote);
  return f;
}

FieldList Fields(const store::SsnRecord& r) {
  FieldList f = Head(r);
  f.Add("SsNumber", r.SsNumber);
  f.Add("SsIssued", r.SsIssued);
  f.Add("SsResided", r.SsResided);
  f.Add("SsNote", r.SsNote);
  return f;
}

FieldList Fields(const store::SourceRecord& r) {
  FieldList f = Head(r);
  f.Add("SourceText", r.SourceText);
  return f;
}

FieldList Fields(const store::MiscRecord& r) {
  FieldList f = Head(r);
  f.Add("Occupation", r.Occupation);
  f.Add("Education", r.Education);
  f.Add("Religion", r.Religion);
  f.Add("PoliticalParty", r.PoliticalParty);
  f.Add("Hobbies", r.Hobbies);
  f.Add("Military", r.Military);
  f.Add("MilitaryDate1", r.MilitaryDate1);
  f.Add("MilitaryDate1Code", r.MilitaryDate1Code);
  f.Add("MilitaryDate2", r.MilitaryDate2);
  f.Add("MilitaryDate2Code", r.MilitaryDate2Code);
  f.Add("Membership", r.Membership);
  for (size_t k = 0; k < r.Achievement.size(); ++k) {
    const std::string entry = "Achievement[" + std::to_string(k + 1) + "].";
    f.Add(entry + "AchievementDate", r.Achievement[k].AchievementDate);
    f.Add(entry + "AchievementDateCode", r.Achievement[k].AchievementDateCode);
    f.Add(entry + "AchievementText", r.Achievement[k].AchievementText);
  }
  return f;
}

FieldList Fields(const store::NotesRecord& r) {
  FieldList f = Head(r);
  f.Add("NoteLine", r.NoteLine);
  return f;
}

// ---- What the dialect does to single values ----

// A date as the reader gives it back: the writer drops the day's leading
// zero (" 5", two blanks for "00") and the reader capitalises the month.
std::string DateAsRead(std::string date) {
  // Short values pass unchanged, such as the empty date and the one-character "Y" of a family,
  // which have no day or month to rewrite. This also keeps the fixed positions below within the
  // string.
  if (date.size() < 9) return date;
  // "05Apr1801" becomes " 5Apr1801" and "00Jan1765" becomes "  Jan1765". In "10May1750" the zero
  // is a second digit after a 1, so nothing changes.
  if (date[0] == '0') {
    date[0] = ' ';
    if (date[1] == '0') date[1] = ' ';
  }
  // The month stands at positions 2 to 4: "31jan1730" becomes "31Jan1730". Blanks are unaffected,
  // so a date with a year alone, "     1770", stays as it is.
  date[2] = static_cast<char>(std::toupper(static_cast<unsigned char>(date[2])));
  for (size_t i : {3u, 4u})
    date[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(date[i])));
  return date;
}

// A date and its code: the code goes with the date line, so an empty date
// loses it.
void DateAndCodeAsRead(std::string& date, std::string& code) {
  // Both arguments are changed in place. DateAsRead doesn't turn a filled date into an empty one,
  // so rules that run later can still test the date for emptiness and get the answer that held for
  // the exported record.
  date = DateAsRead(date);
  if (date.empty()) code.clear();
}

// Only blanks are removed, no tabs or other white space: " 77 " becomes "77". A text of nothing
// but blanks gives an empty string and needs the early return, as npos would be no valid start.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Replaced(std::string text, char from, char to) {
  std::replace(text.begin(), text.end(), from, to);
  return text;
}

// Place parts: each is trimmed by the reader, and an underscore comes back
// as the comma the writer turned into one.
void PlacesAsRead(Places& places) {
  // A comma already in a part, as in "Boston, MA", is left as it is, since it is expected back
  // unchanged; only a part that held an underscore to begin with ends up different.
  for (std::string& part : places) part = Replaced(Trimmed(part), '_', ',');
}

bool AnyNotEmpty(const Places& places) {
  return std::any_of(places.begin(), places.end(), [](const auto& p) { return !p.empty(); });
}

// Place codes: written only inside a block that was written (else the
// configuration's default codes are taken); a blank code reads as empty.
void PlaceCodesAsRead(Places& codes, bool written, const Places& defaults) {
  // The caller must work out `written` from the places before PlacesAsRead has trimmed them. The
  // blank-to-empty rule applies to the defaults as well, since the loop runs after they are put
  // in.
  if (!written) codes = defaults;
  for (std::string& code : codes)
    if (code == " ") code.clear();
}

// Moves the non-empty entries to the front, keeping their order.
template <class T, size_t N, class Empty>
void Compact(std::array<T, N>& entries, Empty isEmpty) {
  // The partition has to be stable, as the reader fills free entries in file order: {"", "Grange",
  // "", "Lodge"} must become "Grange", "Lodge" and two empty ones, not the reverse.
  std::stable_partition(entries.begin(), entries.end(), [&](const T& e) { return !isEmpty(e); });
  // An entry counts as empty by whatever part the predicate looks at, so it may still hold
  // something else. Resetting it removes those leftovers, which would otherwise differ from the
  // blank slots of the imported record.
  for (T& e : entries)
    if (isEmpty(e)) e = T{};
}

// ---- What the writer writes at all ----

bool Carries(const store::CensusRecord& r) {
  // Places don't count: a census record with places but no year at all gives no line, so the whole
  // record is lost and its flag with it.
  return std::any_of(r.CensusYear.begin(), r.CensusYear.end(),
                     [](const auto& y) { return !y.empty(); });
}
bool Carries(const store::ImmigrationRecord& r) {
  // The note is left out of the test on purpose of the rule that it isn't written: the edge
  // child's record with "only a note" is expected to disappear.
  return !r.ImmigrationDate.empty() || !r.ImmigratedTo.empty() || !r.EmigratedFrom.empty() ||
         !r.NaturalizationDate.empty();
}
bool Carries(const store::SsnRecord& r) {
  // Place of issue, residence and note depend on the number. The edge child's record has SsIssued
  // but no number and is expected to be lost.
  return !r.SsNumber.empty();
}
bool Carries(const store::SourceRecord& r) {
  return !r.SourceText.empty();
}
bool Carries(const store::MiscRecord& r) {
  // Military dates and achievement dates are not consulted, because each is written only along
  // with its text. A record holding dates alone is therefore expected to be lost.
  bool any = !r.Occupation.empty() || !r.Education.empty() || !r.Religion.empty() ||
             !r.PoliticalParty.empty() || !r.Hobbies.empty() || !r.Military.empty();
  for (const std::string& m : r.Membership) any |= !m.empty();
  for (const store::Achievement& a : r.Achievement) any |= !a.AchievementText.empty();
  return any;
}
// Event, address, name-change, passenger-list and internal-notes blocks are
// written whatever their fields hold.
template <class R>
bool Carries(const R&) {
  // Chosen for every type without an overload of its own above. An overload for another type must
  // be declared before CarriedRecord: the record types live in another namespace, so a later one
  // would not be found and this template would answer true without any warning.
  return true;
}

bool CarriesNoteFile(const std::optional<Lines>& lines) {
  return lines && !lines->empty();
}

// Judges the lowest-numbered record of the owner, the one Owned returns. Further records of the
// same owner play no part, even if the first one carries nothing.
template <class R>
bool CarriedRecord(const Database& db, Kind kind, uint16_t owner) {
  const auto found = db.Owned<R>(kind, owner);
  return found && Carries(found->second);
}

// Whether the person's record of the kind exists and gives at least one line.
bool CarriedRecordOfKind(const Database& db, Kind kind, uint16_t owner) {
  // Turns a kind known at run time into the record type that the templates need. A pairing changed
  // here must match the calls at the end of the test, or flags and records would be judged by
  // different types.
  switch (kind) {
    case Kind::Event1:
    case Kind::Event2:
      return CarriedRecord<store::EventRecord>(db, kind, owner);
    case Kind::Census:
      return CarriedRecord<store::CensusRecord>(db, kind, owner);
    case Kind::Address:
      return CarriedRecord<store::AddressRecord>(db, kind, owner);
    case Kind::NameChange:
      return CarriedRecord<store::NameChangeRecord>(db, kind, owner);
    case Kind::Immigration:
      return CarriedRecord<store::ImmigrationRecord>(db, kind, owner);
    case Kind::PassengerList:
      return CarriedRecord<store::PassengerListRecord>(db, kind, owner);
    case Kind::Ssn:
      return CarriedRecord<store::SsnRecord>(db, kind, owner);
    case Kind::Source:
      return CarriedRecord<store::SourceRecord>(db, kind, owner);
    case Kind::Misc:
      return CarriedRecord<store::MiscRecord>(db, kind, owner);
    case Kind::Notes:
      return CarriedRecord<store::NotesRecord>(db, kind, owner);
  }
  return false;
}

// ---- The limits of the dialect ----

struct Context {
  // A reference, so the source database must outlive the context. The rules use it to look up
  // supplementary records and note files by their old numbers.
  const Database& source;
  std::vector<uint16_t> person;  // old record number -> new, 0 for none
  std::vector<uint16_t> family;
  Places defaultBirth, defaultDeath, defaultBurial, defaultMarriage;
  // Changes from record to record: ExpectSupplementaryKind sets it before it applies the
  // kRenumbered rules. The other members stay as MakeContext filled them.
  uint16_t recordNumber = 0;                          // the new number of the record at hand
  std::vector<store::FamilyRecord> expectedFamilies;  // by old number

  // Entry 0 holds 0, so an absent link stays absent after translation. Deleted records and numbers
  // beyond the file also give 0, which turns a link to them into no link.
  uint16_t Person(uint16_t old) const { return old < person.size() ? person[old] : 0; }
  uint16_t Family(uint16_t old) const { return old < family.size() ? family[old] : 0; }
};

// A rule is a plain function pointer, so its lambda can't capture anything; whatever it needs
// besides the record has to come through Context. Each rule sees the record as the earlier rules
// of its table left it, which makes the order within a table matter.
template <class R>
struct Limit {
  const char* field;
  const char* why;
  void (*apply)(R& expected, const Context& c);
};

// Record numbers and owners of every supplementary record.
template <class R>
const Limit<R> kRenumbered[] = {
    {"RecordNumber", "each file's records are appended in the order of their owners",
     [](R& r, const Context& c) { r.RecordNumber = c.recordNumber; }},
    {"OwnerRecord", "persons are renumbered in the order of the file",
     [](R& r, const Context& c) { r.OwnerRecord = c.Person(r.OwnerRecord); }},
};

// The place-code rule must stay ahead of the place rule: it decides from the places as exported
// whether a block was written, and a part of blanks alone would be empty after trimming.
const Limit<store::PersonRecord> kPersonLimits[] = {
    {"IdNumber", "the REFN value is trimmed at both ends",
     [](store::PersonRecord& p, const Context&) { p.IdNumber = Trimmed(p.IdNumber); }},
    {"Surname", "read between the slashes, trimmed; an empty one reads as \"???\"",
     [](store::PersonRecord& p, const Context&) {
       // Slashes go first, because removing one may bring a blank to the edge: "/ Berg" turns into
       // " Berg" and is then trimmed to "Berg".
       std::erase(p.Surname, '/');
       p.Surname = Trimmed(p.Surname);
       if (p.Surname.empty()) p.Surname = "???";
     }},
    {"FirstName, Middle1, Middle2",
     "given names are the words before the slash: an empty one lets the next move up, a comma "
     "and an underscore come back as blanks, an empty first name reads as \"???\"",
     [](store::PersonRecord& p, const Context&) {
       // The edge child has no first name, "Anna" and "Maria_Luisa": the list becomes "Anna",
       // "Maria Luisa", so the middle names move up by one. A name with a blank inside, "Jean
       // Paul", remains one name here, unlike in a name-change record.
       std::vector<std::string> given;
       for (const std::string* name : {&p.FirstName, &p.Middle1, &p.Middle2})
         if (!name->empty()) given.push_back(Replaced(Replaced(*name, ',', ' '), '_', ' '));
       // Fills up with empty strings, so that the three reads below are valid whatever number of
       // names was found.
       given.resize(3);
       p.FirstName = given[0].empty() ? "???" : given[0];
       p.Middle1 = given[1];
       p.Middle2 = given[2];
     }},
    {"TitleOrNickname", "the TITL value is trimmed (the suffix search is off)",
     [](store::PersonRecord& p, const Context&) {
       p.TitleOrNickname = Trimmed(p.TitleOrNickname);
     }},
    {"Suffix", "the text after the surname's closing slash is trimmed",
     [](store::PersonRecord& p, const Context&) { p.Suffix = Trimmed(p.Suffix); }},
    {"BirthDate, DeathDate, BurialDate and their codes",
     "the day loses its leading zero, the month is capitalised; a code without a date is lost",
     [](store::PersonRecord& p, const Context&) {
       DateAndCodeAsRead(p.BirthDate, p.BirthDateCode);
       DateAndCodeAsRead(p.DeathDate, p.DeathDateCode);
       DateAndCodeAsRead(p.BurialDate, p.BurialDateCode);
     }},
    {"BirthPlaceCode, DeathPlaceCode, BurialPlaceCode",
     "written inside the event block only: an event without date and place gets the "
     "configuration's default codes",
     [](store::PersonRecord& p, const Context& c) {
       // A date or a single place part is enough to keep the codes. The edge child has neither for
       // its death, so the code "z" gives way to the default; its birth has a date and keeps its
       // own codes.
       PlaceCodesAsRead(p.BirthPlaceCode, !p.BirthDate.empty() || AnyNotEmpty(p.BirthPlace),
                        c.defaultBirth);
       PlaceCodesAsRead(p.DeathPlaceCode, !p.DeathDate.empty() || AnyNotEmpty(p.DeathPlace),
                        c.defaultDeath);
       PlaceCodesAsRead(p.BurialPlaceCode, !p.BurialDate.empty() || AnyNotEmpty(p.BurialPlace),
                        c.defaultBurial);
     }},
    {"BirthPlace, DeathPlace, BurialPlace",
     "parts are trimmed; an underscore comes back as a comma",
     [](store::PersonRecord& p, const Context&) {
       PlacesAsRead(p.BirthPlace);
       PlacesAsRead(p.DeathPlace);
       PlacesAsRead(p.BurialPlace);
     }},
    {"BurialKind",
     "not written; the reader sets \"B\" for a burial with a date, so a cremation (\"C\") "
     "reads as a burial",
     [](store::PersonRecord& p, const Context&) {
       // Depends on the date alone: the partner has a burial place but no date and gets an empty
       // kind, while the edge child's "C" with the date "  Jan1830" becomes "B".
       p.BurialKind = p.BurialDate.empty() ? "" : "B";
     }},
    {"FatherRecord, MotherRecord, ParentFamily",
     "set from the family's HUSB, WIFE and CHIL lines (FAMC is not read): renumbered",
     [](store::PersonRecord& p, const Context& c) {
       // Father, mother and family are translated separately, so each link becomes 0 by itself if
       // the record it points to was deleted.
       p.FatherRecord = c.Person(p.FatherRecord);
       p.MotherRecord = c.Person(p.MotherRecord);
       p.ParentFamily = c.Family(p.ParentFamily);
     }},
    {"PersonFlags",
     "set by the records read: bits 13-15 are not written, and a supplementary record or note "
     "file of which the writer writes no line is lost with its bit",
     [](store::PersonRecord& p, const Context& c) {
       // Still the old number at this point, which the lookups in the source database need. That
       // is what ties this rule to its place before the renumbering.
       const uint16_t owner = p.RecordNumber;
       // The mask clears the top three of the sixteen bits. After it, flags are only taken away,
       // never set: a supplementary record whose owner lacks the flag is not expected back.
       uint16_t flags = p.PersonFlags & 0x1FFF;
       for (int k = 0; k < kKinds; ++k) {
         const auto kind = static_cast<Kind>(k);
         if (!CarriedRecordOfKind(c.source, kind, owner))
           store::SetFlag(flags, store::FlagBitOf(kind), false);
       }
       if (!CarriesNoteFile(c.source.NoteLines(store::NoteKind::Person, owner)))
         store::SetFlag(flags, store::kFlagNoteFile, false);
       p.PersonFlags = flags;
     }},
    {"NameOrder", "blanks are removed; an empty order reads as \"1234\"",
     [](store::PersonRecord& p, const Context&) {
       std::erase(p.NameOrder, ' ');
       if (p.NameOrder.empty()) p.NameOrder = "1234";
     }},
    {"SpouseCount, Spouses",
     "rebuilt from the FAM records in file order (FAMS is not read): used entries first, "
     "renumbered, with the dates of the family as read back",
     [](store::PersonRecord& p, const Context& c) {
       // The dates come from the expected family and not from the spouse entry, since the import
       // copies nothing from the entry. They are cut to nine characters, so a longer date would
       // lose what follows its first year.
       std::vector<store::SpouseEntry> used;
       for (const store::SpouseEntry& e : p.Spouses) {
         if (e.SpouseFamily == 0) continue;
         const store::FamilyRecord& f = c.expectedFamilies.at(e.SpouseFamily);
         used.push_back({c.Person(e.SpouseRecord), c.Family(e.SpouseFamily),
                         f.MarriageDate.substr(0, 9), f.DivorceDate.substr(0, 9)});
       }
       // New family numbers follow file order, so sorting by them gives the order in which the
       // reader meets the marriages. The full person has `single` in slot 0 and `couple` in slot
       // 2; `couple` has the lower number and moves to the front.
       std::stable_sort(used.begin(), used.end(), [](const auto& a, const auto& b) {
         return a.SpouseFamily < b.SpouseFamily;
       });
       // Clearing the array first empties the slots behind the used ones. The copy can't overrun
       // it, as `used` was drawn from the same slots.
       p.Spouses = {};
       std::copy(used.begin(), used.end(), p.Spouses.begin());
       p.SpouseCount = static_cast<uint8_t>(used.size());
     }},
    // Last: the rules above look the person's records up by its old number.
    {"RecordNumber",
     "persons are renumbered in the order of the file; deleted ones are not written",
     [](store::PersonRecord& p, const Context& c) { p.RecordNumber = c.Person(p.RecordNumber); }},
};

// As with persons, the place codes are settled before the places are trimmed, and the renumbering
// stands last because the note rule finds the note file by the family's old number.
const Limit<store::FamilyRecord> kFamilyLimits[] = {
    {"HusbandRecord, WifeRecord", "persons are renumbered",
     [](store::FamilyRecord& f, const Context& c) {
       f.HusbandRecord = c.Person(f.HusbandRecord);
       f.WifeRecord = c.Person(f.WifeRecord);
     }},
    {"MarriageDateCode",
     "goes with the date line; only \"U\" has a line of its own (\"This couple did not marry.\")",
     [](store::FamilyRecord& f, const Context&) {
       // A size of at most one covers both the empty date and "Y". So "Y" with code "A" loses the
       // code, while "U" is kept in either case.
       if (f.MarriageDate.size() <= 1 && f.MarriageDateCode != "U") f.MarriageDateCode.clear();
     }},
    {"MarriageDate", "the day loses its leading zero, the month is capitalised",
     [](store::FamilyRecord& f, const Context&) { f.MarriageDate = DateAsRead(f.MarriageDate); }},
    {"MarriagePlaceCode",
     "written under the PLAC line only: a marriage without place gets the default codes",
     [](store::FamilyRecord& f, const Context& c) {
       // Unlike a person's events, a date doesn't count here: `single` has the date "Y" and the
       // code "q" but no place, so the defaults are expected.
       PlaceCodesAsRead(f.MarriagePlaceCode, AnyNotEmpty(f.MarriagePlace), c.defaultMarriage);
     }},
    {"MarriagePlace", "parts are trimmed; an underscore comes back as a comma",
     [](store::FamilyRecord& f, const Context&) { PlacesAsRead(f.MarriagePlace); }},
    {"DivorceDate, DivorceDateCode",
     "a one-character date is the line \"1 DIV Y\" alone (read back as \"Y\", its code lost); "
     "a date loses its day's leading zero",
     [](store::FamilyRecord& f, const Context&) {
       // Any single character ends up as "Y". The call below then leaves "Y" alone, as it is too
       // short for a date, and clears the code of an empty date.
       if (f.DivorceDate.size() == 1) {
         f.DivorceDate = "Y";
         f.DivorceDateCode.clear();
       }
       DateAndCodeAsRead(f.DivorceDate, f.DivorceDateCode);
     }},
    {"Children, ChildCount", "CHIL lines fill the slots in order: gaps close; recounted",
     [](store::FamilyRecord& f, const Context& c) {
       // Translation comes before closing the gaps, so a child that was deleted becomes 0 and its
       // slot is closed along with the empty ones. The count is then taken from the result, not
       // from the stored value.
       for (uint16_t& child : f.Children) child = c.Person(child);
       Compact(f.Children, [](uint16_t child) { return child == 0; });
       f.ChildCount = static_cast<uint8_t>(
           std::count_if(f.Children.begin(), f.Children.end(), [](uint16_t x) { return x != 0; }));
     }},
    {"FamilyHasNotes", "set by a NOTE line: a note file without lines is lost; stored as 1",
     [](store::FamilyRecord& f, const Context& c) {
       // Both the flag and a note file with lines are required. The value 5 in `single`, which has
       // the line "Short-lived", becomes 1.
       f.FamilyHasNotes = f.FamilyHasNotes != 0 && CarriesNoteFile(c.source.NoteLines(
                                                       store::NoteKind::Family, f.RecordNumber))
                              ? 1
                              : 0;
     }},
    {"RecordNumber", "families are renumbered in the order of the file",
     [](store::FamilyRecord& f, const Context& c) { f.RecordNumber = c.Family(f.RecordNumber); }},
};

const Limit<store::EventRecord> kEventLimits[] = {
    {"EventDate, EventDateCode", "as the person's dates",
     [](store::EventRecord& e, const Context&) {
       DateAndCodeAsRead(e.EventDate, e.EventDateCode);
     }},
    {"EventPlace", "as the person's places",
     [](store::EventRecord& e, const Context&) { PlacesAsRead(e.EventPlace); }},
};

const Limit<store::CensusRecord> kCensusLimits[] = {
    {"CensusYear, CensusPlace",
     "an entry is written only with its year and read into the first free entry: entries move "
     "up, a place without a year is lost",
     [](store::CensusRecord& r, const Context&) {
       // Year and place are joined into pairs so that they move together. The edge child has 1790
       // with Salem in entry 1, a place alone in entry 2 and 1820 in entry 4; the result is 1790
       // with Salem, then 1820 without a place.
       std::array<std::pair<std::string, std::string>, store::CensusRecord::kEntries> entries;
       for (size_t k = 0; k < entries.size(); ++k)
         entries[k] = r.CensusYear[k].empty() ? std::pair<std::string, std::string>{}
                                              : std::pair{r.CensusYear[k], r.CensusPlace[k]};
       Compact(entries, [](const auto& e) { return e.first.empty(); });
       for (size_t k = 0; k < entries.size(); ++k)
         std::tie(r.CensusYear[k], r.CensusPlace[k]) = entries[k];
     }},
};

const Limit<store::AddressRecord> kAddressLimits[] = {
    {"AddressLine[2], AddressLine[3]", "CONT lines fill the first empty line: line 3 moves up",
     [](store::AddressRecord& a, const Context&) {
       // Only the second and third lines take part, so an empty first line stays empty: {"", "",
       // "Salem"} becomes {"", "Salem", ""}.
       if (a.AddressLine[1].empty()) std::swap(a.AddressLine[1], a.AddressLine[2]);
     }},
    {"InAddressList, FamilyAddress", "a set flag is stored as 1",
     [](store::AddressRecord& a, const Context&) {
       a.InAddressList = a.InAddressList != 0 ? 1 : 0;
       a.FamilyAddress = a.FamilyAddress != 0 ? 1 : 0;
     }},
};

const Limit<store::NameChangeRecord> kNameChangeLimits[] = {
    {"ChangeDate, ChangeDateCode", "as the person's dates",
     [](store::NameChangeRecord& n, const Context&) {
       DateAndCodeAsRead(n.ChangeDate, n.ChangeDateCode);
     }},
    {"NewFirstName, NewMiddle1, NewMiddle2",
     "written without underscores: the words before the slash are the three names, so a name "
     "with a blank splits and an empty one lets the next move up",
     [](store::NameChangeRecord& n, const Context&) {
       // Joining with blanks and reading words back does the splitting and the moving up in one
       // go: "Anna Maria" with two empty middle names gives "Anna", "Maria" and "". Words after
       // the third are dropped, and a failed read leaves the name empty.
       std::istringstream words(n.NewFirstName + " " + n.NewMiddle1 + " " + n.NewMiddle2);
       std::array<std::string, 3> given;
       for (std::string& name : given) words >> name;
       n.NewFirstName = given[0];
       n.NewMiddle1 = given[1];
       n.NewMiddle2 = given[2];
     }},
    {"NewSurname", "an empty surname reads as \"???\"",
     [](store::NameChangeRecord& n, const Context&) {
       if (n.NewSurname.empty()) n.NewSurname = "???";
     }},
    {"NewSuffix", "the text after the closing slash is trimmed",
     [](store::NameChangeRecord& n, const Context&) { n.NewSuffix = Trimmed(n.NewSuffix); }},
    {"NewNameOrder", "blanks are removed",
     [](store::NameChangeRecord& n, const Context&) { std::erase(n.NewNameOrder, ' '); }},
};

const Limit<store::ImmigrationRecord> kImmigrationLimits[] = {
    {"ImmigrationDate, NaturalizationDate and their codes", "as the person's dates",
     [](store::ImmigrationRecord& m, const Context&) {
       DateAndCodeAsRead(m.ImmigrationDate, m.ImmigrationDateCode);
       DateAndCodeAsRead(m.NaturalizationDate, m.NaturalizationDateCode);
     }},
    {"ImmigrationNote", "never written",
     [](store::ImmigrationRecord& m, const Context&) { m.ImmigrationNote.clear(); }},
};

const Limit<store::PassengerListRecord> kPassengerLimits[] = {
    {"EmbarkDate, ArrivalDate and their codes", "as the person's dates",
     [](store::PassengerListRecord& l, const Context&) {
       DateAndCodeAsRead(l.EmbarkDate, l.EmbarkDateCode);
       DateAndCodeAsRead(l.ArrivalDate, l.ArrivalDateCode);
     }},
};

const Limit<store::MiscRecord> kMiscLimits[] = {
    {"MilitaryDate1, MilitaryDate2 and their codes",
     "written under the MILI line only and read in order: without Military both are lost, a "
     "second date without a first moves up, a code without its date is lost",
     [](store::MiscRecord& m, const Context&) {
       // Codes without a date must go before the swap. For the edge child the lone code "A" is
       // cleared first, then "  Jun1812" with "F" moves to the first date; swapping first would
       // carry "A" into the second code.
       DateAndCodeAsRead(m.MilitaryDate1, m.MilitaryDate1Code);
       DateAndCodeAsRead(m.MilitaryDate2, m.MilitaryDate2Code);
       if (m.Military.empty()) {
         m.MilitaryDate1.clear(), m.MilitaryDate1Code.clear();
         m.MilitaryDate2.clear(), m.MilitaryDate2Code.clear();
       } else if (m.MilitaryDate1.empty()) {
         std::swap(m.MilitaryDate1, m.MilitaryDate2);
         std::swap(m.MilitaryDate1Code, m.MilitaryDate2Code);
       }
     }},
    {"Membership", "read into the first free entry: entries move up",
     [](store::MiscRecord& m, const Context&) {
       Compact(m.Membership, [](const std::string& s) { return s.empty(); });
     }},
    {"Achievement",
     "written only with a text, read into the first free entry: entries move up, "
     "a date without a text is lost, a code without its date is lost",
     [](store::MiscRecord& m, const Context&) {
       for (store::Achievement& a : m.Achievement) {
         // Dropped as a whole, date and code included, before the gaps are closed. The edge child
         // keeps "Prize", whose code "B" goes for lack of a date, and "Medal" with " 5May1820", in
         // the first two entries.
         if (a.AchievementText.empty()) a = {};
         DateAndCodeAsRead(a.AchievementDate, a.AchievementDateCode);
       }
       Compact(m.Achievement,
               [](const store::Achievement& a) { return a.AchievementText.empty(); });
     }},
};

// Social security numbers, sources and internal notes come back whole.
template <class R>
std::span<const Limit<R>> LimitsOf() {
  // The tables have different element types, so the choice must be made at compile time; a plain
  // if would not compile. A new table has to be entered here, since a type without a branch gets
  // an empty list and is expected back unchanged apart from its numbers.
  if constexpr (std::is_same_v<R, store::EventRecord>) return kEventLimits;
  if constexpr (std::is_same_v<R, store::CensusRecord>) return kCensusLimits;
  if constexpr (std::is_same_v<R, store::AddressRecord>) return kAddressLimits;
  if constexpr (std::is_same_v<R, store::NameChangeRecord>) return kNameChangeLimits;
  if constexpr (std::is_same_v<R, store::ImmigrationRecord>) return kImmigrationLimits;
  if constexpr (std::is_same_v<R, store::PassengerListRecord>) return kPassengerLimits;
  if constexpr (std::is_same_v<R, store::MiscRecord>) return kMiscLimits;
  return {};
}

// The record is taken by value, so the source database stays as it was read and can still be
// consulted by later rules.
template <class R>
R Expected(R record, std::span<const Limit<R>> limits, const Context& c) {
  for (const Limit<R>& limit : limits) limit.apply(record, c);
  return record;
}

// A note line of words, longer than several GEDCOM lines.
std::string LongNoteLine(size_t length) {
  // The length is a lower bound: for 10 the loop stops at "word0 word1 ", 12 characters, and "end"
  // makes it 15. The numbered words make a lost or repeated piece visible, and the final word
  // keeps the line from ending in a blank.
  std::string line;
  for (int word = 0; line.size() < length; ++word) line += "word" + std::to_string(word) + " ";
  return line + "end";
}

// ---- Records that fill every field ----

struct Added {
  // Old record numbers in the source database, in the order in which the records are appended.
  // AddFilledRecords fills the struct by position, so the members can't be reordered on their own.
  uint16_t deletedPerson, full, partner, edge;
  uint16_t deletedFamily, couple, single;
};

// Number and owner are filled in here, whatever the caller left in them. The person's flag for the
// kind is not touched; the caller has to set it, as ExpectSupplementaryKind passes over records
// whose owner lacks it.
template <class R>
void AddSupplementary(const fs::path& root, Kind kind, uint16_t owner, R record) {
  const fs::path file = root / "DATA" / std::string(store::FileNameOf(kind));
  record.RecordNumber = static_cast<uint16_t>(fs::file_size(file) / R::kSize);
  record.OwnerRecord = owner;
  AppendRecord(file, store::Pack(record));
}

uint16_t AllSupplementaryFlags() {
  uint16_t flags = 0;
  for (int k = 0; k < kKinds; ++k)
    store::SetFlag(flags, store::FlagBitOf(static_cast<Kind>(k)), true);
  return flags;
}

// The person with every field filled, and all eleven supplementary records.
void AddFullPerson(const fs::path& root, const Added& n) {
  store::PersonRecord p;
  p.RecordNumber = n.full;
  p.Sex = "M";
  p.IdNumber = "KS-1001";
  p.Surname = "Van der Berg";
  p.FirstName = "Jean Paul";
  p.Middle1 = "Fran\x87ois";
  p.Middle2 = "Xavier";
  p.TitleOrNickname = "Rev.";
  p.Suffix = "Jr";
  // Four more digits follow the usual nine characters. DateAsRead changes positions 0 to 4 at
  // most, so the second year has to come back untouched.
  p.BirthDate = "12Jan17301731";
  p.BirthDateCode = "A";
  p.BirthPlace = {"Boston, MA", "Suffolk Co.", "Massachusetts", "USA"};
  p.BirthPlaceCode = {"a", "b", "c", "d"};
  p.DeathDate = "  Mar1801";
  p.DeathDateCode = "B";
  p.DeathPlace = {"Salem", "", "", "U.S.A."};
  p.DeathPlaceCode = {"x", "", "y", ""};
  p.BurialKind = "B";
  p.BurialDate = "05Apr1801";
  p.BurialDateCode = "F";
  p.BurialPlace = {"Old North Cemetery", "Salem", "", ""};
  p.BurialPlaceCode = {"1", "2", "3", "4"};
  p.PersonFlags = AllSupplementaryFlags();
  store::SetFlag(p.PersonFlags, store::kFlagNoteFile, true);
  store::SetFlag(p.PersonFlags, store::kFlagAdopted, true);
  store::SetFlag(p.PersonFlags, 14, true);
  p.NameOrder = "4123";
  p.SpouseCount = 2;
  // The marriages leave slot 1 free and stand in reverse order of their family numbers, so the
  // import has to close a gap and reorder them at once.
  p.Spouses[0] = {0, n.single, "Y", "Y"};
  p.Spouses[2] = {n.partner, n.couple, "03Jun1760", "15Aug1770"};
  AppendRecord(root / "DATA/PERSON.DAT", store::Pack(p));

  store::EventRecord baptism;
  baptism.EventDate = "24Jan1730";
  baptism.EventDateCode = "F";
  baptism.EventPlace = {"St. Paul's, Boston", "Suffolk", "MA", "USA"};
  baptism.EventNote = "Godparents: the Eliots";
  AddSupplementary(root, Kind::Event1, n.full, baptism);
  store::EventRecord christening;
  // The small first letter of the month is deliberate: the reader must give back "31Jan1730".
  christening.EventDate = "31jan1730";
  christening.EventPlace = {"King's Chapel", "Boston", "", ""};
  AddSupplementary(root, Kind::Event2, n.full, christening);
  store::CensusRecord census;
  // Every entry gets a year and a place, the years running 1790, 1800 and so on, so none is moved
  // and each has to return to its own slot.
  for (size_t k = 0; k < census.CensusYear.size(); ++k) {
    census.CensusYear[k] = std::to_string(1790 + 10 * k);
    census.CensusPlace[k] = "Ward " + std::to_string(k + 1) + ", Salem, Essex, Massachusetts";
  }
  AddSupplementary(root, Kind::Census, n.full, census);
  store::AddressRecord address;
  address.AddressLine = {"12 Beacon Street", "Apt. 3", "Boston, MA 02108"};
  address.Phone = "617-555-0100";
  address.InAddressList = 1;
  address.FamilyAddress = 1;
  address.MailTo = "Rev. J. P. Van der Berg";
  AddSupplementary(root, Kind::Address, n.full, address);
  store::NameChangeRecord change;
  change.ChangeDate = "01Jul1755";
  change.ChangeDateCode = "A";
  change.NewSurname = "Berg";
  change.NewFirstName = "John";
  change.NewMiddle1 = "Francis";
  change.NewMiddle2 = "X";
  change.NewSuffix = "Sr";
  change.NewNameOrder = "1234";
  change.ChangeNote = "By act of the General Court";
  AddSupplementary(root, Kind::NameChange, n.full, change);
  store::ImmigrationRecord immigration;
  immigration.ImmigrationDate = "10May1750";
  immigration.ImmigrationDateCode = "B";
  immigration.EmigratedFrom = "Rotterdam, Holland";
  immigration.NaturalizationDate = "02Feb1757";
  immigration.NaturalizationDateCode = "A";
  immigration.ImmigratedTo = "Boston, Massachusetts";
  immigration.ImmigrationNote = "Came with two brothers";
  AddSupplementary(root, Kind::Immigration, n.full, immigration);
  store::PassengerListRecord list;
  list.ShipName = "Pennsylvania Merchant";
  list.EmbarkPort = "Rotterdam";
  list.EmbarkDate = "01Mar1750";
  list.EmbarkDateCode = "A";
  list.ArrivalPort = "Boston";
  list.ArrivalDate = "10May1750";
  list.ArrivalDateCode = "B";
  list.ListNote = "Steerage";
  AddSupplementary(root, Kind::PassengerList, n.full, list);
  store::SsnRecord ssn;
  ssn.SsNumber = "012345678";
  ssn.SsIssued = "Massachusetts";
  ssn.SsResided = "Salem";
  ssn.SsNote = "Card lost in 1790";
  AddSupplementary(root, Kind::Ssn, n.full, ssn);
  store::SourceRecord source;
  source.SourceText = "Parish records of King's Chapel, Boston";
  AddSupplementary(root, Kind::Source, n.full, source);
  store::MiscRecord misc;
  misc.Occupation = "Minister";
  misc.Education = "Harvard College";
  misc.Religion = "Congregational";
  misc.PoliticalParty = "Whig";
  misc.Hobbies = "Astronomy";
  misc.Military = "Militia chaplain";
  misc.MilitaryDate1 = "19Apr1775";
  misc.MilitaryDate1Code = "A";
  misc.MilitaryDate2 = "  Dec1776";
  misc.MilitaryDate2Code = "B";
  misc.Membership = {"Ancient and Honorable", "Marine Society", "Library Company", "Lodge"};
  misc.Achievement = {{{"12Mar1760", "A", "Sermon printed"},
                       {"  May1765", "", "Honorary degree"},
                       {"     1770", "F", "Elected moderator"},
                       {"30Nov1780", "B", "Church rebuilt"}}};
  AddSupplementary(root, Kind::Misc, n.full, misc);
  store::NotesRecord notes;
  // There is no limit for internal notes, so the blank second line must come back in place and not
  // be closed up.
  notes.NoteLine = {"First internal line", "", "Third line, after a blank one", "Fourth line"};
  AddSupplementary(root, Kind::Notes, n.full, notes);
  // The lines lie on both sides of the 255 characters of a note file line: 240 must return whole,
  // 300 and the 1200 of words may return in pieces. The blank line and the outer blanks of the
  // third one must survive too.
  WriteHost(NoteHostPath(root, store::NoteKind::Person, n.full),
            JoinCrLf({std::string(240, 'L'), "", "   indented, with trailing blanks   ",
                      std::string(300, 'M'), LongNoteLine(1200), "Last line"}));
}

// A partner whose events are partly empty.
void AddPartner(const fs::path& root, const Added& n) {
  store::PersonRecord p;
  p.RecordNumber = n.partner;
  p.Sex = "F";
  p.IdNumber = "KS-1002";
  p.Surname = "M\x81ller";
  // The literal is split because "e" is a hexadecimal digit: written in one piece, the escape
  // would read on and take it in. "M\x81ller" needs no split, as "l" is no such digit.
  p.FirstName =
      "Ren\x82"
      "e";
  p.BirthDate = "29Feb1736";
  p.BirthDateCode = "Q";
  p.BirthPlace = {"Hamburg", "", "", "Germany"};
  p.DeathDate = "14Oct1790";
  p.DeathPlace = {"Salem", "Essex Co.", "Massachusetts", "USA"};
  p.DeathPlaceCode = {"k", "l", "m", "n"};
  p.BurialPlace = {"Howard Street Burying Ground", "Salem", "", ""};
  p.NameOrder = "1234";
  store::SetFlag(p.PersonFlags, store::kFlagEvent1, true);
  store::SetFlag(p.PersonFlags, store::kFlagNotes, true);
  p.SpouseCount = 1;
  p.Spouses[0] = {n.full, n.couple, "03Jun1760", "15Aug1770"};
  AppendRecord(root / "DATA/PERSON.DAT", store::Pack(p));
  store::EventRecord baptism;
  // A code without a date, next to a filled place: the record must return with its place and lose
  // the code.
  baptism.EventDateCode = "A";
  baptism.EventPlace = {"St. Michael", "Hamburg", "", ""};
  AddSupplementary(root, Kind::Event1, n.partner, baptism);
  // An empty record with its flag set. Carries answers true for this type, so it is expected back
  // as a record of its own and not dropped.
  AddSupplementary(root, Kind::Notes, n.partner, store::NotesRecord{});
}

// A child whose fields meet the limits of the dialect.
void AddEdgeChild(const fs::path& root, const Added& n) {
  store::PersonRecord p;
  p.RecordNumber = n.edge;
  p.IdNumber = " 77 ";
  p.Middle1 = "Anna";
  p.Middle2 = "Maria_Luisa";
  p.TitleOrNickname = " the Younger";
  p.Suffix = "III";
  p.BirthDate = "00Jan1765";
  p.BirthPlace = {" Salem ", "", "", ""};
  p.DeathDateCode = "A";
  p.DeathPlaceCode = {"z", "", "", ""};
  p.BurialKind = "C";
  p.BurialDate = "  Jan1830";
  // These links have to agree with the family, which lists this child in AddFamilies, because the
  // import derives them from the family's lines.
  p.FatherRecord = n.full;
  p.MotherRecord = n.partner;
  p.ParentFamily = n.couple;
  // Each flag needs its record below. Immigration, Ssn and Source get records that give no line,
  // so these three bits must be gone after the import, while the other five stay.
  for (Kind kind : {Kind::Event2, Kind::Census, Kind::Address, Kind::NameChange, Kind::Immigration,
                    Kind::Ssn, Kind::Source, Kind::Misc})
    store::SetFlag(p.PersonFlags, store::FlagBitOf(kind), true);
  store::SetFlag(p.PersonFlags, store::kFlagNoteFile, true);
  AppendRecord(root / "DATA/PERSON.DAT", store::Pack(p));

  store::EventRecord christening;
  christening.EventDate = "  May1765";
  christening.EventPlace = {"", "Salem", "", "Massachusetts"};
  christening.EventNote = "Private";
  AddSupplementary(root, Kind::Event2, n.edge, christening);
  store::CensusRecord census;
  census.CensusYear[1] = "1790";
  census.CensusPlace[1] = "Salem";
  census.CensusPlace[2] = "a place without a year";
  census.CensusYear[4] = "1820";
  AddSupplementary(root, Kind::Census, n.edge, census);
  store::AddressRecord address;
  address.AddressLine = {"", "", "Salem"};
  address.InAddressList = 7;
  AddSupplementary(root, Kind::Address, n.edge, address);
  store::NameChangeRecord change;
  change.ChangeDateCode = "B";
  change.NewFirstName = "Anna Maria";
  AddSupplementary(root, Kind::NameChange, n.edge, change);
  store::ImmigrationRecord immigration;
  immigration.ImmigrationNote = "only a note";
  AddSupplementary(root, Kind::Immigration, n.edge, immigration);
  store::SsnRecord ssn;
  ssn.SsIssued = "without a number";
  AddSupplementary(root, Kind::Ssn, n.edge, ssn);
  AddSupplementary(root, Kind::Source, n.edge, store::SourceRecord{});
  store::MiscRecord misc;
  misc.Military = "Navy";
  misc.MilitaryDate1Code = "A";
  misc.MilitaryDate2 = "  Jun1812";
  misc.MilitaryDate2Code = "F";
  misc.Membership = {"", "Grange", "", "Lodge"};
  misc.Achievement = {
      {{"01Jan1800", "A", ""}, {"", "B", "Prize"}, {"", "", ""}, {"05May1820", "", "Medal"}}};
  AddSupplementary(root, Kind::Misc, n.edge, misc);
  // The file exists without a line and the person's note flag is set: both are expected to be
  // missing in the target.
  WriteHost(NoteHostPath(root, store::NoteKind::Person, n.edge), "");
}

// The order of the appends must be that of the numbers in Added. The deleted family comes first,
// so the new numbers of the two after it differ from the old ones by more than their place in the
// file suggests.
void AddFamilies(const fs::path& root, const Added& n) {
  store::FamilyRecord deleted;
  deleted.RecordNumber = n.deletedFamily;
  deleted.HusbandRecord = n.full;
  deleted.Deleted = 1;
  AppendRecord(root / "DATA/FAMILY.DAT", store::Pack(deleted));

  store::FamilyRecord couple;
  couple.RecordNumber = n.couple;
  couple.HusbandRecord = n.full;
  couple.WifeRecord = n.partner;
  couple.MarriageDate = "03Jun1760";
  couple.MarriageDateCode = "A";
  couple.MarriagePlace = {"King's Chapel", "Boston, MA", "Suffolk Co.", "Massachusetts"};
  couple.MarriagePlaceCode = {"m", "n", "", ""};
  couple.DivorceDate = "15Aug1770";
  couple.DivorceDateCode = "S";
  // The third slot, with the first two empty, so the child must move to the front.
  couple.Children[2] = n.edge;
  couple.ChildCount = 1;
  couple.FamilyHasNotes = 1;
  AppendRecord(root / "DATA/FAMILY.DAT", store::Pack(couple));
  WriteHost(NoteHostPath(root, store::NoteKind::Family, n.couple),
            JoinCrLf({"Married by Rev. Cooper", "", "Witnesses: the Eliots", LongNoteLine(600)}));

  store::FamilyRecord single;
  single.RecordNumber = n.single;
  single.HusbandRecord = n.full;
  // A marriage and a divorce known without a date, "Y" for both. The marriage has no place either,
  // so its place code must yield to the default, and the divorce code "N" is lost.
  single.MarriageDate = "Y";
  single.MarriagePlaceCode = {"q", "", "", ""};
  single.DivorceDate = "Y";
  single.DivorceDateCode = "N";
  single.FamilyHasNotes = 5;
  AppendRecord(root / "DATA/FAMILY.DAT", store::Pack(single));
  WriteHost(NoteHostPath(root, store::NoteKind::Family, n.single), JoinCrLf({"Short-lived"}));
}

// Appends the records above to a generated database.
Added AddFilledRecords(const fs::path& root, const tools::GeneratedDatabase& generated) {
  // The generated counts leave out record 0, so they are also the highest numbers in use. With 300
  // persons the deleted one is 301, then come full 302, partner 303 and edge 304.
  const auto persons = static_cast<uint16_t>(generated.persons);
  const auto families = static_cast<uint16_t>(generated.families);
  const Added n{static_cast<uint16_t>(persons + 1),  static_cast<uint16_t>(persons + 2),
                static_cast<uint16_t>(persons + 3),  static_cast<uint16_t>(persons + 4),
                static_cast<uint16_t>(families + 1), static_cast<uint16_t>(families + 2),
                static_cast<uint16_t>(families + 3)};
  // Put before the other three so that its removal shifts them: in the example above, 302 comes
  // back as 301. At the end of the file it would test no renumbering.
  store::PersonRecord deleted;
  deleted.RecordNumber = n.deletedPerson;
  deleted.Surname = "Removed";
  deleted.Deleted = 1;
  AppendRecord(root / "DATA/PERSON.DAT", store::Pack(deleted));
  AddFullPerson(root, n);
  AddPartner(root, n);
  AddEdgeChild(root, n);
  AddFamilies(root, n);
  return n;
}

// ---- The test ----

class GedcomRoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the test changes the working directory, which belongs to the whole process and
    // would otherwise leak into later tests.
    previous_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "ksroundtrip.XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so it needs the string's own writable
    // buffer; the string then holds the real path.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // A value inherited from the shell would otherwise reach the program code and make the run
    // depend on the machine.
    unsetenv("KINSTEAD_DRIVE_C");
    platform::UseHeadless();
    // Reports 1,073,741,824 whatever the host's disk holds, so the outcome doesn't depend on the
    // real free space. TearDown takes the probe away again.
    screens::SetFreeSpaceProbeForTesting([](std::string_view) { return int64_t{1} << 30; });
  }
  void TearDown() override {
    ksged::ResetProgramState();
    screens::SetFreeSpaceProbeForTesting({});
    // The process leaves the temporary tree before it is deleted, so that it isn't left standing
    // in a directory that no longer exists.
    fs::current_path(previous_);
    platform::ResetPlatform();
    std::error_code ignored;
    // With an error code the call doesn't throw, so a file that can't be removed won't turn a
    // passed test into a failure.
    fs::remove_all(root_, ignored);
  }

  // Stands in for starting the program anew: the resets drop what the export left in memory, so
  // the import can learn of the data through the copied file alone. Bare names such as "ROUND.GED"
  // are resolved in this directory.
  static void EnterProgramDirectory(const fs::path& dir) {
    fs::current_path(dir);
    platform::ResetPlatform();
    ksged::ResetProgramState();
  }

  // The export with every option on and notes kept apart.
  static void WriteExportOptions(const fs::path& dir) {
    ksged::ExportOptions o = ksged::DefaultExportOptions();
    o.ExportEvent1 = o.ExportEvent2 = o.ExportCensus = o.ExportNameChange = o.ExportAddress = true;
    o.ExportImmigration = o.ExportPassengerList = o.ExportSsn = o.ExportSource = true;
    o.ExportMisc = o.ExportUniqueData = o.ExportInternalNotes = o.ExportExternalNotes = true;
    // Each of these would alter the text on its way out, by merging notes, dropping blank lines or
    // replacing characters, and the field-for-field comparison would then have no original to
    // match.
    o.CombineNotes = o.StripBlankLines = o.ReplaceForeignChars = false;
    // The options travel as a file in the program directory, so this must be done before
    // ExportAllCommand runs there.
    const auto bytes = ksged::PackExportOptions(o);
    WriteHost(dir / "KSGED.DAT", std::string(bytes.begin(), bytes.end()));
  }

  fs::path root_;

 private:
  fs::path previous_;
};

Context MakeContext(const Database& source, const Database& target) {
  // The members are filled by position, so a member added to Context in the middle needs a
  // matching entry here.
  Context c{source, {}, {}, {}, {}, {}, {}, 0, {}};
  uint16_t next = 0;
  c.person.assign(source.persons.size(), 0);
  // Mirrors the numbering of the import: survivors count up from 1 and deleted records keep the 0
  // from assign. With persons 1, 2 deleted and 3, the table is 0, 1, 0, 2.
  for (size_t n = 1; n < source.persons.size(); ++n)
    if (source.persons[n].Deleted == 0) c.person[n] = ++next;
  next = 0;
  c.family.assign(source.families.size(), 0);
  for (size_t n = 1; n < source.families.size(); ++n)
    if (source.families[n].Deleted == 0) c.family[n] = ++next;
  // The target's configuration is read, because that is where the importer ran and took its
  // default codes from.
  const Bytes config = ReadHost(target.root / "CONFIG.DAT");
  const config::ConfigRecord r = config::UnpackConfig(config);
  c.defaultBirth = r.DefaultBirthPlaceCode;
  c.defaultDeath = r.DefaultDeathPlaceCode;
  c.defaultBurial = r.DefaultBurialPlaceCode;
  c.defaultMarriage = r.DefaultMarriagePlaceCode;
  c.expectedFamilies = source.families;
  // Must come last: the family rules use both number tables and the default marriage codes. The
  // results stay under their old numbers, where the spouse rule looks for them.
  for (store::FamilyRecord& f : c.expectedFamilies)
    f = Expected<store::FamilyRecord>(f, kFamilyLimits, c);
  return c;
}

// Every record of one supplementary kind: the persons' records in file
// order come back, renumbered, for the persons whose flag survives.
template <class R>
void ExpectSupplementaryKind(Kind kind, const Database& source, const Database& target,
                             Context& c) {
  const std::string name(store::FileNameOf(kind));
  uint16_t next = 0;
  for (size_t n = 1; n < source.persons.size(); ++n) {
    const store::PersonRecord& p = source.persons[n];
    // The flag decides, not the file: a record whose person is deleted or lacks the flag is not
    // expected, and if it were imported all the same, the count at the end would show it.
    if (p.Deleted != 0 || !store::TestFlag(p.PersonFlags, store::FlagBitOf(kind))) continue;
    if (!CarriedRecord<R>(source, kind, static_cast<uint16_t>(n))) continue;
    const auto found = source.Owned<R>(kind, static_cast<uint16_t>(n));
    // Counts only the records that are expected back, so it follows the order of the importer's
    // appends; a record that carries nothing leaves no gap in the numbers.
    c.recordNumber = ++next;
    R expected = Expected<R>(found->second, kRenumbered<R>, c);
    expected = Expected<R>(expected, LimitsOf<R>(), c);
    // Looked up under the new number of the person. The record number inside is compared
    // afterwards, so a record in the wrong place of the file fails as well.
    const auto actual = target.Owned<R>(kind, c.Person(static_cast<uint16_t>(n)));
    if (!actual) {
      ADD_FAILURE() << name << " of person " << n << " missing";
      continue;
    }
    ExpectSameFields(name + " of person " + std::to_string(n), Fields(expected),
                     Fields(actual->second));
  }
  // The extra one is record 0. The loop asks only for records it expects, so this count is what
  // reveals additional ones.
  EXPECT_EQ(target.RecordsOf(kind), size_t{next} + 1) << name;
}

TEST_F(GedcomRoundTripTest, EveryRecordComesBackExceptWhatTheDialectCannotCarry) {
  const fs::path sourceDir = root_ / "source";
  const fs::path targetDir = root_ / "target";
  tools::GeneratorOptions options;
  options.persons = 300;
  options.seed = 11;
  options.supplementaryShare = 0.6;
  options.noteShare = 0.3;
  const tools::GeneratedDatabase generated = tools::GenerateDatabase(options, sourceDir.string());
  // Guards against an empty success: with no records of a kind, the loops below would compare
  // nothing and pass.
  for (uint32_t records : generated.supplementaryRecords) ASSERT_GT(records, 5u);
  ASSERT_GT(generated.personNoteFiles, 10u);
  ASSERT_GT(generated.familyNoteFiles, 10u);
  const Added added = AddFilledRecords(sourceDir, generated);
  // Record 0 to record `edge` make edge + 1 records. This shows that the appended records sit at
  // the numbers that the links between them use.
  ASSERT_EQ(fs::file_size(sourceDir / "DATA/PERSON.DAT"),
            (added.edge + 1u) * store::kPersonRecordSize);
  ASSERT_EQ(fs::file_size(sourceDir / "DATA/FAMILY.DAT"),
            (added.single + 1u) * store::kFamilyRecordSize);
  tools::GeneratorOptions empty;
  empty.persons = 0;
  tools::GenerateDatabase(empty, targetDir.string());

  EnterProgramDirectory(sourceDir);
  WriteExportOptions(sourceDir);
  std::ostringstream out, err;
  ASSERT_EQ(ksged::ExportAllCommand("ROUND.GED", false, out, err), 0) << err.str();
  // Four persons were added, of whom one is deleted, hence 3; likewise three families with one
  // deleted give 2.
  EXPECT_EQ(ksged::GedcomExport().PersonsExported, generated.persons + 3);
  EXPECT_EQ(ksged::GedcomExport().FamiliesExported, generated.families + 2);
  fs::copy_file(sourceDir / "ROUND.GED", targetDir / "ROUND.GED");

  EnterProgramDirectory(targetDir);
  // Notes mode 0 puts the marked internal notes back into NOTES.DAT and the
  // rest into note files; the suffix search stays off so that titles and
  // surnames are taken as written.
  ASSERT_EQ(
      ksged::ImportCommand(
          std::vector<std::string>{"ROUND.GED", "--notes-mode", "0", "--suffixes", "n"}, out, err),
      0)
      << err.str();
  // Checked before any record is compared and without the tables of limits, so broken links inside
  // the target are reported by themselves.
  const std::vector<std::string> linkProblems = test_support::LinkProblems(targetDir / "DATA");
  EXPECT_TRUE(linkProblems.empty()) << test_support::JoinProblems(linkProblems);

  const Database source = Database::Read(sourceDir);
  const Database target = Database::Read(targetDir);
  // Not const, since ExpectSupplementaryKind stores the number of the record at hand in it.
  Context c = MakeContext(source, target);
  // The second addend is record 0. A wrong count ends the test here, because all later comparisons
  // pair records by number.
  ASSERT_EQ(target.persons.size(), generated.persons + 3 + 1);
  ASSERT_EQ(target.families.size(), generated.families + 2 + 1);
  // Several generations: some person has a grandparent.
  const auto& sp = source.persons;
  EXPECT_TRUE(std::any_of(sp.begin(), sp.end(), [&](const store::PersonRecord& p) {
    return p.FatherRecord != 0 && sp[p.FatherRecord].FatherRecord != 0;
  }));

  for (size_t n = 1; n < source.persons.size(); ++n) {
    if (source.persons[n].Deleted != 0) continue;
    const uint16_t m = c.Person(static_cast<uint16_t>(n));
    ExpectSameFields("person " + std::to_string(n),
                     Fields(Expected<store::PersonRecord>(source.persons[n], kPersonLimits, c)),
                     Fields(target.persons.at(m)));
    const auto lines = source.NoteLines(store::NoteKind::Person, static_cast<uint32_t>(n));
    const auto back = target.NoteLines(store::NoteKind::Person, m);
    // The target's own flag picks the branch. A wrong flag has already been reported by the field
    // comparison above, so this part checks whether the files agree with it.
    if (store::TestFlag(target.persons.at(m).PersonFlags, store::kFlagNoteFile)) {
      ASSERT_TRUE(lines && back) << "note file of person " << n;
      // Lines longer than a GEDCOM line come back whole through CONC lines.
      ExpectSameNoteText("note file of person " + std::to_string(n), *lines, *back);
    } else {
      // No file may exist at all, not even an empty one, which is why the missing value matters
      // and not an empty list.
      EXPECT_FALSE(back) << "note file of person " << n;
    }
  }
  for (size_t n = 1; n < source.families.size(); ++n) {
    if (source.families[n].Deleted != 0) continue;
    const uint16_t m = c.Family(static_cast<uint16_t>(n));
    // Already worked out in MakeContext, since the spouse rule needed the same families; applying
    // the rules again to that result would translate the numbers twice.
    ExpectSameFields("family " + std::to_string(n), Fields(c.expectedFamilies[n]),
                     Fields(target.families.at(m)));
    const auto lines = source.NoteLines(store::NoteKind::Family, static_cast<uint32_t>(n));
    const auto back = target.NoteLines(store::NoteKind::Family, m);
    if (target.families.at(m).FamilyHasNotes != 0) {
      ASSERT_TRUE(lines && back) << "note file of family " << n;
      ExpectSameNoteText("note file of family " + std::to_string(n), *lines, *back);
    } else {
      EXPECT_FALSE(back) << "note file of family " << n;
    }
  }
  ExpectSupplementaryKind<store::EventRecord>(Kind::Event1, source, target, c);
  ExpectSupplementaryKind<store::EventRecord>(Kind::Event2, source, target, c);
  ExpectSupplementaryKind<store::CensusRecord>(Kind::Census, source, target, c);
  ExpectSupplementaryKind<store::AddressRecord>(Kind::Address, source, target, c);
  ExpectSupplementaryKind<store::NameChangeRecord>(Kind::NameChange, source, target, c);
  ExpectSupplementaryKind<store::ImmigrationRecord>(Kind::Immigration, source, target, c);
  ExpectSupplementaryKind<store::PassengerListRecord>(Kind::PassengerList, source, target, c);
  ExpectSupplementaryKind<store::SsnRecord>(Kind::Ssn, source, target, c);
  ExpectSupplementaryKind<store::SourceRecord>(Kind::Source, source, target, c);
  ExpectSupplementaryKind<store::MiscRecord>(Kind::Misc, source, target, c);
  ExpectSupplementaryKind<store::NotesRecord>(Kind::Notes, source, target, c);

  // The added records took the paths the limits describe.
  const store::PersonRecord& edge = target.persons.at(c.Person(added.edge));
  // Literal values instead of the rules: if a limit and the importer changed in the same wrong
  // way, the comparisons above would still agree, and these lines would not.
  EXPECT_EQ(edge.FirstName, "Anna");
  EXPECT_EQ(edge.Middle1, "Maria Luisa");
  EXPECT_EQ(edge.Surname, "???");
  EXPECT_EQ(edge.BurialKind, "B");
  EXPECT_EQ(target.persons.at(c.Person(added.full)).Spouses[0].SpouseFamily,
            c.Family(added.couple));
  EXPECT_EQ(target.families.at(c.Family(added.couple)).Children[0], c.Person(added.edge));
}

}  // namespace
