/*
 * Turns a person and the eleven supplementary records into one fixed sequence of labelled lines
 * and fields. LoadSupplements collects the records first, and WalkPersonFields then hands
 * everything to a sink, which makes either a text block or table rows of it. A supplement the
 * person lacks is walked as an all-zero record, so each person yields the same lines and fields in
 * the same order. The walk functions are templates, because they serve both records that own their
 * data and views. Whoever changes the order, a label or a field here changes the text and the
 * table together.
 */
#include "ksascii/person_block.h"

#include <array>
#include <type_traits>

#include "config/config_state.h"
#include "ksascii/block_lines.h"
#include "ksascii/table_rows.h"
#include "store/file_set.h"
#include "store/flag_set.h"

namespace ksascii {
namespace {

using store::SupplementaryKind;
constexpr bool R = true;   // the block format replaces the delimiter in it
constexpr bool K = false;  // kept as it is

// The person's record of the kind, if the flag is set and the file holds
// one; else the all-zero record.
template <class View>
void LoadOne(uint16_t person, uint16_t flags, SupplementaryKind kind, std::vector<uint8_t>& bytes,
             View& record) {
  // The flag is tested first, which saves the lookup for the kinds a person does not have.
  if (store::TestFlag(flags, store::FlagBitOf(kind))) {
    // The buffer is the caller's, so that it can stay alive as long as the view made from it.
    const std::span<const uint8_t> found =
        store::FindSupplementaryBytesIndexed(kind, person, bytes);
    // A flag may be set although the file holds no record. That case falls through to the zero
    // record below.
    if (!found.empty()) {
      store::View(found, record);
      return;
    }
  }
  // Also clears what an earlier person left in `record`, since the caller may use the same object
  // again.
  record = View{};
}

// Lines 1 to 9: the person record.
template <class Person, class Sink>
void WalkPersonRecord(const Person& p, Sink& s) {
  using Text = std::remove_cvref_t<decltype(p.Sex)>;
  s.BeginLine("Person Record #");
  s.Number({.base = "RecordNumber"}, p.RecordNumber);
  s.EndLine();

  s.BeginLine("ID #/Sex");
  s.Text({.base = "IdNumber"}, p.IdNumber, R);
  s.Text({.base = "Sex"}, p.Sex, R);
  s.EndLine();

  s.BeginLine("Name F,L,M1,M2,T,G");
  s.Text({.base = "Surname"}, p.Surname, R);
  s.Text({.base = "FirstName"}, p.FirstName, R);
  s.Text({.base = "Middle1"}, p.Middle1, R);
  s.Text({.base = "Middle2"}, p.Middle2, R);
  s.Text({.base = "TitleOrNickname"}, p.TitleOrNickname, R);
  s.Text({.base = "Suffix"}, p.Suffix, R);
  s.Text({.base = "NameOrder"}, p.NameOrder, K);
  s.EndLine();

  // Birth, death and burial: the names of the date, code, places and place
  // codes of each.
  struct EventNames {
    // The members are views, so the names passed in have to outlive the call; the string literals
    // used below do.
    std::string_view date, code, place, placeCode;
  };
  // One shape for three lines. `kind` is null for birth and death; burial passes BurialKind, which
  // goes before the date and makes that line one field longer.
  const auto event = [&s](const LineLabel& label, const EventNames& names, const Text* kind,
                          const Text& date, const Text& code, const std::array<Text, 4>& places,
                          const std::array<Text, 4>& placeCodes) {
    s.BeginLine(label);
    if (kind) s.Text({.base = "BurialKind"}, *kind, R);
    s.Text({.base = names.date}, date, R);
    s.Text({.base = names.code}, code, R);
    // All four places come first and then the four codes, not in pairs: the code of place 1
    // follows place 4.
    for (int k = 0; k < 4; ++k) s.Text({.base = names.place, .index = k + 1}, places[k], R);
    for (int k = 0; k < 4; ++k) s.Text({.base = names.placeCode, .index = k + 1}, placeCodes[k], R);
    s.EndLine();
  };
  event("Birth info", {"BirthDate", "BirthDateCode", "BirthPlace", "BirthPlaceCode"}, nullptr,
        p.BirthDate, p.BirthDateCode, p.BirthPlace, p.BirthPlaceCode);
  event("Death info", {"DeathDate", "DeathDateCode", "DeathPlace", "DeathPlaceCode"}, nullptr,
        p.DeathDate, p.DeathDateCode, p.DeathPlace, p.DeathPlaceCode);
  event("Burial/Crm info", {"BurialDate", "BurialDateCode", "BurialPlace", "BurialPlaceCode"},
        &p.BurialKind, p.BurialDate, p.BurialDateCode, p.BurialPlace, p.BurialPlaceCode);

  s.BeginLine("Father/Mother/Fam");
  s.Number({.base = "FatherRecord"}, p.FatherRecord);
  s.Number({.base = "MotherRecord"}, p.MotherRecord);
  s.Number({.base = "ParentFamily"}, p.ParentFamily);
  s.EndLine();

  // All seven entries, also those beyond SpouseCount.
  s.BeginLine("Spouse info");
  s.Number({.base = "SpouseCount"}, p.SpouseCount);
  // The fixed count keeps the line's length the same for everybody: one count and 7 entries of 4
  // fields make 29 fields. A person with one spouse still gets the other six entries.
  for (int k = 0; k < store::kMaxSpouses; ++k) {
    const auto& e = p.Spouses[k];
    const int i = k + 1;
    s.Number({.group = "Spouses", .groupIndex = i, .base = "SpouseRecord"}, e.SpouseRecord);
    s.Number({.group = "Spouses", .groupIndex = i, .base = "SpouseFamily"}, e.SpouseFamily);
    // Both dates of an entry are passed with K, unlike the dates of the event lines above.
    s.Text({.group = "Spouses", .groupIndex = i, .base = "SpouseMarriageDate"},
           e.SpouseMarriageDate, K);
    s.Text({.group = "Spouses", .groupIndex = i, .base = "SpouseDivorceDate"}, e.SpouseDivorceDate,
           K);
  }
  s.EndLine();

  // Bits 1 to 12; bit 0 (the note file) is not written.
  static constexpr std::array<std::string_view, 12> kFlagNames = {
      "EVENT1", "EVENT2", "CENS",   "ADDR", "NAMECH", "IMMI",
      "LIST",   "SSN",    "SOURCE", "MISC", "NOTES",  "ADOPTED"};
  s.BeginLine("Flags");
  // The names start at bit 1, so bit 1 takes kFlagNames[0], EVENT1, and bit 12 takes
  // kFlagNames[11], ADOPTED. The flags are those of the person record: one that is set without a
  // record in its file still goes out as set, beside an all-zero supplement.
  for (int bit = 1; bit <= 12; ++bit)
    s.Boolean({.group = "Flags", .base = kFlagNames[bit - 1]}, store::TestFlag(p.PersonFlags, bit));
  s.EndLine();
}

// The two words every supplementary record starts with.
template <class Record, class Sink>
void Owner(std::string_view file, const Record& r, Sink& s) {
  // The file name tells these fields apart from those of the same name in other files. For a
  // person without the record both numbers are 0.
  s.Number({.file = file, .base = "RecordNumber"}, r.RecordNumber);
  s.Number({.file = file, .base = "OwnerRecord"}, r.OwnerRecord);
}

// The two event files share this layout. `file` is a fixed name for the fields, while `label`
// depends on the database's settings.
template <class Record, class Sink>
void WalkEvent(std::string_view file, const LineLabel& label, const Record& r, Sink& s) {
  s.BeginLine(label);
  Owner(file, r, s);
  s.Text({.file = file, .base = "EventDate"}, r.EventDate, R);
  s.Text({.file = file, .base = "EventDateCode"}, r.EventDateCode, R);
  for (int k = 0; k < 4; ++k)
    s.Text({.file = file, .base = "EventPlace", .index = k + 1}, r.EventPlace[k], R);
  s.Text({.file = file, .base = "EventNote"}, r.EventNote, R);
  s.EndLine();
}

template <class Record, class Sink>
void WalkCensus(const Record& r, Sink& s) {
  constexpr std::string_view f = "CENS";
  // The first census line holds just the two record numbers; the entries follow on lines of their
  // own.
  s.BeginLine("Census info ln 1");
  Owner(f, r, s);
  s.EndLine();
  // Entry 0 goes on "ln 2" with field index 1, entry 8 on "ln 10" with index 9. Empty entries are
  // written too, so the number of lines does not depend on the data.
  for (int k = 0; k < store::CensusRecord::kEntries; ++k) {
    // The list has to be kept in step with kEntries, one label for each entry.
    static constexpr std::array<LineLabel, store::CensusRecord::kEntries> kLabels = {
        "Census info ln 2", "Census info ln 3", "Census info ln 4",
        "Census info ln 5", "Census info ln 6", "Census info ln 7",
        "Census info ln 8", "Census info ln 9", "Census info ln 10"};
    s.BeginLine(kLabels[static_cast<size_t>(k)]);
    s.Text({.file = f, .base = "CensusYear", .index = k + 1}, r.CensusYear[k], K);
    s.Text({.file = f, .base = "CensusPlace", .index = k + 1}, r.CensusPlace[k], R);
    s.EndLine();
  }
}

template <class Record, class Sink>
void WalkAddress(const Record& r, Sink& s) {
  constexpr std::string_view f = "ADDR";
  s.BeginLine("Last Known Addr");
  Owner(f, r, s);
  for (int k = 0; k < 3; ++k)
    s.Text({.file = f, .base = "AddressLine", .index = k + 1}, r.AddressLine[k], R);
  s.Text({.file = f, .base = "Phone"}, r.Phone, R);
  // Any non-zero value counts as yes.
  s.Boolean({.file = f, .base = "InAddressList"}, r.InAddressList != 0);
  s.Boolean({.file = f, .base = "FamilyAddress"}, r.FamilyAddress != 0);
  s.Text({.file = f, .base = "MailTo"}, r.MailTo, K);
  s.EndLine();
}

template <class Record, class Sink>
void WalkNameChange(const Record& r, Sink& s) {
  constexpr std::string_view f = "NAMECH";
  s.BeginLine("Name Change info");
  Owner(f, r, s);
  s.Text({.file = f, .base = "ChangeDate"}, r.ChangeDate, R);
  s.Text({.file = f, .base = "ChangeDateCode"}, r.ChangeDateCode, R);
  s.Text({.file = f, .base = "NewSurname"}, r.NewSurname, R);
  s.Text({.file = f, .base = "NewFirstName"}, r.NewFirstName, R);
  s.Text({.file = f, .base = "NewMiddle1"}, r.NewMiddle1, R);
  s.Text({.file = f, .base = "NewMiddle2"}, r.NewMiddle2, R);
  // Passed with K, although the person record's own Suffix takes R; the two are set independently
  // of each other.
  s.Text({.file = f, .base = "NewSuffix"}, r.NewSuffix, K);
  s.Text({.file = f, .base = "NewNameOrder"}, r.NewNameOrder, K);
  s.Text({.file = f, .base = "ChangeNote"}, r.ChangeNote, R);
  s.EndLine();
}

template <class Record, class Sink>
void WalkImmigration(const Record& r, Sink& s) {
  constexpr std::string_view f = "IMMI";
  s.BeginLine("Immigration info");
  Owner(f, r, s);
  s.Text({.file = f, .base = "ImmigrationDate"}, r.ImmigrationDate, R);
  s.Text({.file = f, .base = "ImmigrationDateCode"}, r.ImmigrationDateCode, R);
  s.Text({.file = f, .base = "EmigratedFrom"}, r.EmigratedFrom, R);
  s.Text({.file = f, .base = "NaturalizationDate"}, r.NaturalizationDate, R);
  s.Text({.file = f, .base = "NaturalizationDateCode"}, r.NaturalizationDateCode, R);
  // The one text of this line passed with K: its characters go out as stored. Giving it R would
  // change the files written.
  s.Text({.file = f, .base = "ImmigratedTo"}, r.ImmigratedTo, K);
  s.Text({.file = f, .base = "ImmigrationNote"}, r.ImmigrationNote, R);
  s.EndLine();
}

template <class Record, class Sink>
void WalkPassengerList(const Record& r, Sink& s) {
  constexpr std::string_view f = "LIST";
  s.BeginLine("Pass List info");
  Owner(f, r, s);
  s.Text({.file = f, .base = "ShipName"}, r.ShipName, R);
  s.Text({.file = f, .base = "EmbarkPort"}, r.EmbarkPort, R);
  s.Text({.file = f, .base = "EmbarkDate"}, r.EmbarkDate, R);
  s.Text({.file = f, .base = "EmbarkDateCode"}, r.EmbarkDateCode, R);
  s.Text({.file = f, .base = "ArrivalPort"}, r.ArrivalPort, R);
  s.Text({.file = f, .base = "ArrivalDate"}, r.ArrivalDate, R);
  s.Text({.file = f, .base = "ArrivalDateCode"}, r.ArrivalDateCode, R);
  s.Text({.file = f, .base = "ListNote"}, r.ListNote, R);
  s.EndLine();
}

template <class Record, class Sink>
void WalkSsn(const Record& r, Sink& s) {
  constexpr std::string_view f = "SSN";
  s.BeginLine("SSN Info");
  Owner(f, r, s);
  s.Text({.file = f, .base = "SsNumber"}, r.SsNumber, R);
  s.Text({.file = f, .base = "SsIssued"}, r.SsIssued, R);
  s.Text({.file = f, .base = "SsResided"}, r.SsResided, R);
  s.Text({.file = f, .base = "SsNote"}, r.SsNote, R);
  s.EndLine();
}

template <class Record, class Sink>
void WalkSource(const Record& r, Sink& s) {
  constexpr std::string_view f = "SOURCE";
  s.BeginLine("Source Info");
  Owner(f, r, s);
  // The only text of this record, and it is kept as it is.
  s.Text({.file = f, .base = "SourceText"}, r.SourceText, K);
  s.EndLine();
}

template <class Record, class Sink>
void WalkMisc(const Record& r, Sink& s) {
  constexpr std::string_view f = "MISC";
  s.BeginLine("Misc Info line 1");
  Owner(f, r, s);
  s.Text({.file = f, .base = "Occupation"}, r.Occupation, R);
  s.Text({.file = f, .base = "Education"}, r.Education, R);
  s.Text({.file = f, .base = "Religion"}, r.Religion, R);
  s.Text({.file = f, .base = "PoliticalParty"}, r.PoliticalParty, R);
  s.Text({.file = f, .base = "Hobbies"}, r.Hobbies, R);
  s.EndLine();

  s.BeginLine("Misc Info line 2");
  s.Text({.file = f, .base = "Military"}, r.Military, R);
  s.Text({.file = f, .base = "MilitaryDate1"}, r.MilitaryDate1, R);
  s.Text({.file = f, .base = "MilitaryDate1Code"}, r.MilitaryDate1Code, R);
  s.Text({.file = f, .base = "MilitaryDate2"}, r.MilitaryDate2, R);
  s.Text({.file = f, .base = "MilitaryDate2Code"}, r.MilitaryDate2Code, R);
  s.EndLine();

  s.BeginLine("Misc Info line 3");
  for (int k = 0; k < 4; ++k)
    s.Text({.file = f, .base = "Membership", .index = k + 1}, r.Membership[k], R);
  s.EndLine();

  // The only line that ends with the delimiter.
  s.BeginLine("Misc Info line 4");
  // Each achievement gives date, code and text in a row, so the line holds 4 times 3, that is 12
  // fields, also when some are empty.
  for (int k = 0; k < 4; ++k) {
    const auto& a = r.Achievement[k];
    const int i = k + 1;
    s.Text({.file = f, .group = "Achievement", .groupIndex = i, .base = "AchievementDate"},
           a.AchievementDate, R);
    s.Text({.file = f, .group = "Achievement", .groupIndex = i, .base = "AchievementDateCode"},
           a.AchievementDateCode, R);
    s.Text({.file = f, .group = "Achievement", .groupIndex = i, .base = "AchievementText"},
           a.AchievementText, R);
  }
  s.EndLine(true);
}

template <class Record, class Sink>
void WalkNotes(const Record& r, Sink& s) {
  constexpr std::string_view f = "NOTES";
  s.BeginLine("Int Notes line 1");
  Owner(f, r, s);
  // The first note line shares its output line with the record numbers and is passed with R; the
  // other three stand alone and take K.
  s.Text({.file = f, .base = "NoteLine", .index = 1}, r.NoteLine[0], R);
  s.EndLine();
  for (int k = 1; k < 4; ++k) {
    static constexpr std::array<LineLabel, 4> kLabels = {"", "Int Notes line 2", "Int Notes line 3",
                                                         "Int Notes line 4"};
    s.BeginLine(kLabels[static_cast<size_t>(k)]);
    s.Text({.file = f, .base = "NoteLine", .index = k + 1}, r.NoteLine[k], K);
    s.EndLine();
  }
}

}  // namespace

// Fills all eleven records, found or not, so nothing of a person loaded earlier remains. `flags`
// has to be the PersonFlags of the same person, as it decides which files are searched.
void LoadSupplements(uint16_t person, uint16_t flags, SupplementViews& records) {
  const auto load = [&](SupplementaryKind kind, auto& record) {
    // Each kind has its own buffer, picked by the enum's value, so loading one kind leaves the
    // bytes behind the others alone. Loading another person into the same object reuses the
    // buffers, and the views of the former person are then gone.
    LoadOne(person, flags, kind, records.bytes[static_cast<size_t>(kind)], record);
  };
  load(SupplementaryKind::Event1, records.event1);
  load(SupplementaryKind::Event2, records.event2);
  load(SupplementaryKind::Census, records.census);
  load(SupplementaryKind::Address, records.address);
  load(SupplementaryKind::NameChange, records.nameChange);
  load(SupplementaryKind::Immigration, records.immigration);
  load(SupplementaryKind::PassengerList, records.passengerList);
  load(SupplementaryKind::Ssn, records.ssn);
  load(SupplementaryKind::Source, records.source);
  load(SupplementaryKind::Misc, records.misc);
  load(SupplementaryKind::Notes, records.notes);
}

// Builds the labels from the names the database gives its two events: an Event1Name of "Baptism"
// gives "Baptism info". The configuration has to be loaded before the call.
EventLabels EventLabelsOfDatabase() {
  const config::DatabaseSettings& s = config::Configuration().Settings;
  return {s.Event1Name + " info", s.Event2Name + " info"};
}

// The order of these calls is the layout of the block: 9 lines for the person, 2 for the events,
// 10 for the census, 6 from the address to the source, then 4 for Misc and 4 for the notes, 35 in
// all. EndRecord comes once, after the last of them.
template <class Person, class Supplements, class Sink>
void WalkPersonFields(const Person& person, const Supplements& records, const EventLabels& labels,
                      Sink& sink) {
  WalkPersonRecord(person, sink);
  WalkEvent("EVENT1", labels.event1, records.event1, sink);
  WalkEvent("EVENT2", labels.event2, records.event2, sink);
  WalkCensus(records.census, sink);
  WalkAddress(records.address, sink);
  WalkNameChange(records.nameChange, sink);
  WalkImmigration(records.immigration, sink);
  WalkPassengerList(records.passengerList, sink);
  WalkSsn(records.ssn, sink);
  WalkSource(records.source, sink);
  WalkMisc(records.misc, sink);
  WalkNotes(records.notes, sink);
  sink.EndRecord();
}

// The template's body is in this file, so each combination used elsewhere has to be named here or
// it will not link. The table is made from views alone.
template void WalkPersonFields(const store::PersonView&, const SupplementViews&, const EventLabels&,
                               BlockSink&);
template void WalkPersonFields(const store::PersonView&, const SupplementViews&, const EventLabels&,
                               TableSink&);

// Appends, so `out` may already hold earlier blocks. The sink is new for each person, and nothing
// carries over from the block before.
template <class Person, class Supplements>
void AppendPersonBlock(const Person& person, const Supplements& records, const EventLabels& labels,
                       char delimiter, std::string& out) {
  BlockSink sink(delimiter);
  WalkPersonFields(person, records, labels, sink);
  out.append(sink.Written());
}

// The text block is also offered for records that own their data; the walk this needs is
// instantiated from here.
template void AppendPersonBlock(const store::PersonRecord&, const PersonSupplements&,
                                const EventLabels&, char, std::string&);
template void AppendPersonBlock(const store::PersonView&, const SupplementViews&,
                                const EventLabels&, char, std::string&);

}  // namespace ksascii
