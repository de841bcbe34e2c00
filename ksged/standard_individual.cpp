#include "ksged/standard_individual.h"

#include <algorithm>
#include <array>
#include <vector>

#include "gedcom/date.h"
#include "gedcom/place.h"
#include "ksged/export_output.h"
#include "store/file_set.h"
#include "text/text_utils.h"

namespace ksged {
namespace {

using store::PersonRecord;
using store::SupplementaryKind;
using Places = std::array<std::string, 4>;
using NoteLines = std::vector<std::string>;

// The individual events of GEDCOM 5.5.1 whose structure (date, place, note)
// an event of the database fills; the LDS ordinances among them take the
// same three lines.
constexpr std::array<std::string_view, 25> kIndividualEventTags = {
    "BIRT", "CHR",  "DEAT", "BURI", "CREM", "ADOP", "BAPM", "BARM", "BASM",
    "BLES", "CHRA", "CONF", "FCOM", "ORDN", "NATU", "EMIG", "IMMI", "CENS",
    "PROB", "WILL", "GRAD", "RETI", "BAPL", "CONL", "ENDL"};

bool IsEmpty(std::string_view text) {
  return text::TrimmedView(text, 'B').empty();
}

bool AnyNotEmpty(const Places& places) {
  return std::any_of(places.begin(), places.end(),
                     [](const std::string& p) { return !IsEmpty(p); });
}

// The date of a census year, as a stored date holds a year alone.
std::string YearDate(std::string_view year) {
  return std::string(5, ' ') + std::string(year);
}

// What one event line and the lines under it carry.
struct Event {
  std::string_view tag;
  std::string_view value;  // the line's own value (EVEN's descriptor)
  std::string_view type;   // TYPE line
  std::string_view date;
  std::string_view dateCode;
  std::string place;  // joined already
  NoteLines note;
};

// "1 <tag>", with "Y" when the event took place and nothing else is known
// (a date of one character: no date recorded), then TYPE, DATE, PLAC, NOTE.
void WriteEvent(StandardContext& c, const Event& e) {
  const bool detail = !IsEmpty(e.type) || e.date.size() > 1 || !IsEmpty(e.place) ||
                      std::any_of(e.note.begin(), e.note.end(),
                                  [](const std::string& line) { return !IsEmpty(line); });
  const bool occurred = !detail && IsEmpty(e.value) && e.date.size() == 1;
  c.lines.Line(1, e.tag, occurred ? std::string_view("Y") : e.value);
  c.lines.LineIfAny(2, "TYPE", e.type);
  c.lines.Date(2, e.date, e.dateCode);
  c.lines.LineIfAny(2, "PLAC", e.place);
  c.lines.Note(2, e.note, c.options.StripBlankLines);
}

// ---- Names ----

struct NameParts {
  std::array<std::string_view, 3> given;
  std::string_view surname;
  std::string_view suffix;
};

std::string GivenNames(const NameParts& n) {
  std::string given;
  for (const std::string_view part : n.given) {
    const std::string_view word = text::TrimmedView(part, 'B');
    if (word.empty()) continue;
    if (!given.empty()) given += ' ';
    given += word;
  }
  return given;
}

// The NAME line is "John Henry /Smith/ Jr": a "/" inside a part would end
// the surname there, and is a blank on this line (GIVN, SURN and NSFX keep it).
void WriteName(StandardContext& c, const NameParts& n, std::string_view type,
               const NoteLines& note) {
  const std::string given = GivenNames(n);
  std::string surname(text::TrimmedView(n.surname, 'B'));
  std::string suffix(text::TrimmedView(n.suffix, 'B'));
  std::string shownGiven = given, shownSurname = surname, shownSuffix = suffix;
  for (std::string* part : {&shownGiven, &shownSurname, &shownSuffix})
    std::replace(part->begin(), part->end(), '/', ' ');
  std::string value = shownGiven.empty() ? "/" : shownGiven + " /";
  value += shownSurname + "/";
  if (!shownSuffix.empty()) value += " " + shownSuffix;
  c.lines.Line(1, "NAME", value);
  c.lines.LineIfAny(2, "TYPE", type);
  c.lines.LineIfAny(2, "GIVN", given);
  c.lines.LineIfAny(2, "SURN", surname);
  c.lines.LineIfAny(2, "NSFX", suffix);
  c.lines.Note(2, note, false);
}

// A woman's new surname that is the surname of one of her husbands is her
// married name; any other new name is another name she was known by.
bool IsMarriedName(const PersonRecord& p, const store::NameChangeRecord& change) {
  if (p.Sex != "F" || IsEmpty(change.NewSurname)) return false;
  const std::string surname = text::UpperText(text::TrimmedView(change.NewSurname, 'B'));
  for (const store::SpouseEntry& entry : p.Spouses) {
    const uint16_t spouse = entry.SpouseRecord;
    if (entry.SpouseFamily == 0 || spouse == 0 || spouse > store::PersonCount()) continue;
    const PersonRecord& husband = store::ReadCachedPerson(spouse);
    if (text::UpperText(text::TrimmedView(husband.Surname, 'B')) == surname) return true;
  }
  return false;
}

// The person's own name, and a legal change of name as a second NAME with
// its date and note in a NOTE.
void WriteNames(StandardContext& c, const PersonRecord& p) {
  store::NameChangeRecord change;
  const bool changed =
      WantedSupplementary(p, SupplementaryKind::NameChange, c.options.ExportNameChange, change);
  const bool married = changed && IsMarriedName(p, change);
  WriteName(c, {{p.FirstName, p.Middle1, p.Middle2}, p.Surname, p.Suffix}, married ? "birth" : "",
            {});
  if (!changed) return;
  std::string first = "Legal change of name";
  const std::string date = gedcom::FormatStandardDate(change.ChangeDate, change.ChangeDateCode);
  if (!date.empty()) first += ", " + date;
  WriteName(c,
            {{change.NewFirstName, change.NewMiddle1, change.NewMiddle2},
             change.NewSurname,
             change.NewSuffix},
            married ? "married" : "aka", {first, change.ChangeNote});
}

void WriteIdentity(StandardContext& c, const PersonRecord& p) {
  c.lines.LineIfAny(1, "TITL", p.TitleOrNickname);
  c.lines.Line(1, "SEX", p.Sex == "M" || p.Sex == "F" ? std::string_view(p.Sex) : "U");
  c.lines.LineIfAny(1, "REFN", p.IdNumber);
}

// ---- Events ----

void WriteLifeEvent(StandardContext& c, std::string_view tag, const std::string& date,
                    const std::string& code, const Places& places) {
  if (date.empty() && !AnyNotEmpty(places)) return;
  WriteEvent(c, {tag, {}, {}, date, code, gedcom::JoinStandardPlace(places), {}});
}

void WriteUserEvent(StandardContext& c, const PersonRecord& p, SupplementaryKind kind, bool wanted,
                    const std::string& tag, const std::string& name) {
  store::EventRecord e;
  if (!WantedSupplementary(p, kind, wanted, e)) return;
  const std::string standardTag = StandardIndividualEventTag(tag);
  const std::string type = IsEmpty(name) ? tag : name;
  WriteEvent(c, {standardTag.empty() ? "EVEN" : standardTag,
                 {},
                 standardTag.empty() ? std::string_view(type) : std::string_view(),
                 e.EventDate,
                 e.EventDateCode,
                 gedcom::JoinStandardPlace(e.EventPlace),
                 {e.EventNote}});
}

void WriteCensus(StandardContext& c, const PersonRecord& p) {
  store::CensusRecord r;
  if (!WantedSupplementary(p, SupplementaryKind::Census, c.options.ExportCensus, r)) return;
  for (int k = 0; k < store::CensusRecord::kEntries; ++k) {
    if (IsEmpty(r.CensusYear[k])) continue;
    const std::string date = YearDate(text::TrimmedView(r.CensusYear[k], 'B'));
    WriteEvent(c, {"CENS", {}, {}, date, {}, r.CensusPlace[k], {}});
  }
}

void WriteImmigration(StandardContext& c, const PersonRecord& p) {
  store::ImmigrationRecord m;
  if (!WantedSupplementary(p, SupplementaryKind::Immigration, c.options.ExportImmigration, m))
    return;
  if (!m.ImmigrationDate.empty() || !IsEmpty(m.ImmigratedTo) || !IsEmpty(m.ImmigrationNote))
    WriteEvent(c, {"IMMI",
                   {},
                   {},
                   m.ImmigrationDate,
                   m.ImmigrationDateCode,
                   m.ImmigratedTo,
                   {m.ImmigrationNote}});
  if (!IsEmpty(m.EmigratedFrom)) WriteEvent(c, {"EMIG", {}, {}, {}, {}, m.EmigratedFrom, {}});
  if (!m.NaturalizationDate.empty())
    WriteEvent(c, {"NATU", {}, {}, m.NaturalizationDate, m.NaturalizationDateCode, {}, {}});
}

// The voyage of a passenger list is the immigration it ended in: arrival
// date and port, the ship, the port and date of embarkment and the note.
void WritePassengerList(StandardContext& c, const PersonRecord& p) {
  store::PassengerListRecord l;
  if (!WantedSupplementary(p, SupplementaryKind::PassengerList, c.options.ExportPassengerList, l))
    return;
  NoteLines note;
  if (!IsEmpty(l.ShipName)) note.push_back("Ship: " + l.ShipName);
  if (!IsEmpty(l.EmbarkPort) || !l.EmbarkDate.empty()) {
    std::string embarked = "Embarked";
    if (!IsEmpty(l.EmbarkPort)) embarked += " at " + l.EmbarkPort;
    const std::string date = gedcom::FormatStandardDate(l.EmbarkDate, l.EmbarkDateCode);
    if (!date.empty()) embarked += ", " + date;
    note.push_back(embarked);
  }
  if (!IsEmpty(l.ListNote)) note.push_back(l.ListNote);
  WriteEvent(c,
             {"IMMI", {}, "Passenger list", l.ArrivalDate, l.ArrivalDateCode, l.ArrivalPort, note});
}

// ---- Attributes ----

// The address lines as the free-form ADDR with its CONT lines. The ADR1-3
// lines are left out: readers compare each comma-separated piece of the
// free form with them and report those that are not a whole ADRn line as
// lost (Gramps), and some know no ADR3.
void WriteAddress(StandardContext& c, const PersonRecord& p) {
  store::AddressRecord a;
  if (!WantedSupplementary(p, SupplementaryKind::Address, c.options.ExportAddress, a)) return;
  const bool anyLine = std::any_of(a.AddressLine.begin(), a.AddressLine.end(),
                                   [](const std::string& line) { return !IsEmpty(line); });
  if (!anyLine && IsEmpty(a.Phone) && IsEmpty(a.MailTo)) return;
  c.lines.Line(1, "RESI");
  if (anyLine) {
    c.lines.Line(2, "ADDR", a.AddressLine[0]);
    c.lines.LineIfAny(3, "CONT", a.AddressLine[1]);
    c.lines.LineIfAny(3, "CONT", a.AddressLine[2]);
  }
  c.lines.LineIfAny(2, "PHON", a.Phone);
  if (!IsEmpty(a.MailTo)) c.lines.Note(2, {"Mail to: " + a.MailTo}, false);
}

void WriteSocialSecurity(StandardContext& c, const PersonRecord& p) {
  store::SsnRecord s;
  if (!WantedSupplementary(p, SupplementaryKind::Ssn, c.options.ExportSsn, s)) return;
  NoteLines note;
  if (!IsEmpty(s.SsIssued)) note.push_back("Issued in " + s.SsIssued);
  if (!IsEmpty(s.SsResided)) note.push_back("Resided in " + s.SsResided);
  if (!IsEmpty(s.SsNote)) note.push_back(s.SsNote);
  if (!IsEmpty(s.SsNumber)) {
    c.lines.Line(1, "SSN", s.SsNumber);
    c.lines.Note(2, note, false);
  } else if (!note.empty()) {
    WriteEvent(c, {"EVEN", {}, "Social security", {}, {}, {}, note});
  }
}

void WriteDescribed(StandardContext& c, std::string_view text, std::string_view type,
                    std::string_view date = {}, std::string_view code = {}) {
  if (IsEmpty(text)) return;
  WriteEvent(c, {"EVEN", text, type, date, code, {}, {}});
}

// Military service from its first to its second date; a date with a
// qualifier cannot stand in a period, and then each date is its own line's.
void WriteMilitary(StandardContext& c, const store::MiscRecord& m) {
  if (IsEmpty(m.Military)) return;
  const std::string first = gedcom::FormatStandardDate(m.MilitaryDate1, m.MilitaryDate1Code);
  const std::string second = gedcom::FormatStandardDate(m.MilitaryDate2, m.MilitaryDate2Code);
  const bool plain = m.MilitaryDate1Code.empty() && m.MilitaryDate2Code.empty() &&
                     first.find('(') == std::string::npos && second.find('(') == std::string::npos;
  c.lines.Line(1, "EVEN", m.Military);
  c.lines.Line(2, "TYPE", "Military service");
  if (!first.empty() && !second.empty() && plain) {
    c.lines.Line(2, "DATE", "FROM " + first + " TO " + second);
    return;
  }
  c.lines.LineIfAny(2, "DATE", first.empty() ? second : first);
  if (!first.empty() && !second.empty()) c.lines.Note(2, {"Until " + second}, false);
}

void WriteMiscellaneous(StandardContext& c, const PersonRecord& p) {
  store::MiscRecord m;
  if (!WantedSupplementary(p, SupplementaryKind::Misc, c.options.ExportMisc, m)) return;
  c.lines.LineIfAny(1, "OCCU", m.Occupation);
  c.lines.LineIfAny(1, "EDUC", m.Education);
  c.lines.LineIfAny(1, "RELI", m.Religion);
  WriteDescribed(c, m.PoliticalParty, "Political party");
  WriteDescribed(c, m.Hobbies, "Hobbies");
  WriteMilitary(c, m);
  for (const std::string& membership : m.Membership) WriteDescribed(c, membership, "Membership");
  for (const store::Achievement& a : m.Achievement)
    WriteDescribed(c, a.AchievementText, "Achievement", a.AchievementDate, a.AchievementDateCode);
}

// ---- Source, notes, links ----

void WriteSourceCitation(StandardContext& c, const PersonRecord& p) {
  store::SourceRecord s;
  if (!WantedSupplementary(p, SupplementaryKind::Source, c.options.ExportSource, s)) return;
  if (IsEmpty(s.SourceText)) return;
  c.lines.Pointer(1, "SOUR", c.sources.Cite(std::string(text::TrimmedView(s.SourceText, 'B'))));
}

// The internal notes and the note file, as two notes, or as one when the
// options combine them.
void WriteNotes(StandardContext& c, PersonRecord& p) {
  const ExportOptions& o = c.options;
  NoteLines internal;
  store::NotesRecord r;
  if (WantedSupplementary(p, SupplementaryKind::Notes, o.ExportInternalNotes, r))
    internal.assign(r.NoteLine.begin(), r.NoteLine.end());
  NoteLines external;
  if (o.ExportExternalNotes && store::TestFlag(p.PersonFlags, store::kFlagNoteFile))
    if (auto file = ExistingPersonNoteFile(p)) external = NoteFileLines(*file);
  if (o.CombineNotes) {
    internal.insert(internal.end(), external.begin(), external.end());
    c.lines.Note(1, internal, o.StripBlankLines);
    return;
  }
  c.lines.Note(1, internal, o.StripBlankLines);
  c.lines.Note(1, external, o.StripBlankLines);
}

void WriteFamilyLinks(StandardContext& c, const PersonRecord& p) {
  for (const uint16_t family : c.links.ParentFamiliesOf(p)) {
    c.lines.Pointer(1, "FAMC", FamilyXref(family));
    if (family == p.ParentFamily && store::TestFlag(p.PersonFlags, store::kFlagAdopted))
      c.lines.Line(2, "PEDI", "adopted");
  }
  for (const uint16_t family : c.links.SpouseFamiliesOf(p))
    c.lines.Pointer(1, "FAMS", FamilyXref(family));
}

}  // namespace

std::string StandardIndividualEventTag(std::string_view tag) {
  const std::string upper = text::UpperText(text::TrimmedView(tag, 'B'));
  if (upper == "BAPT") return "BAPM";
  if (std::find(kIndividualEventTags.begin(), kIndividualEventTags.end(), upper) !=
      kIndividualEventTags.end())
    return upper;
  return {};
}

void WriteStandardIndividual(StandardContext& c, PersonRecord& p) {
  const ExportOptions& o = c.options;
  const config::DatabaseSettings& s = c.settings;
  c.lines.Record(PersonXref(p.RecordNumber), "INDI");
  WriteNames(c, p);
  WriteIdentity(c, p);
  WriteLifeEvent(c, "BIRT", p.BirthDate, p.BirthDateCode, p.BirthPlace);
  WriteUserEvent(c, p, SupplementaryKind::Event1, o.ExportEvent1, s.Event1Tag, s.Event1Name);
  WriteUserEvent(c, p, SupplementaryKind::Event2, o.ExportEvent2, s.Event2Tag, s.Event2Name);
  WriteLifeEvent(c, "DEAT", p.DeathDate, p.DeathDateCode, p.DeathPlace);
  WriteLifeEvent(c, p.BurialKind == "C" ? "CREM" : "BURI", p.BurialDate, p.BurialDateCode,
                 p.BurialPlace);
  if (store::TestFlag(p.PersonFlags, store::kFlagAdopted)) c.lines.Line(1, "ADOP", "Y");
  WriteCensus(c, p);
  // The voyage before the immigration record's own events: a reader that
  // keeps one immigration (KSGED's import keeps the last) keeps that one.
  WritePassengerList(c, p);
  WriteImmigration(c, p);
  WriteAddress(c, p);
  WriteSocialSecurity(c, p);
  WriteMiscellaneous(c, p);
  WriteSourceCitation(c, p);
  WriteNotes(c, p);
  WriteFamilyLinks(c, p);
}

}  // namespace ksged
