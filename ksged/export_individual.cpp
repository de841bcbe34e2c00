/*
 * Turns the store's current person into the lines of one individual record and sends them to the
 * open export file. WriteIndividual first rewrites the names and places of that shared record,
 * then calls the block writers, and the order of its calls is the order of the lines in the file.
 * Birth, death, burial and names come straight from the person record, while the supplementary
 * blocks fetch their own record through WantedSupplementary and write nothing when it returns
 * false. CreateExportFile must have run before, since the lines go through the line writer it sets
 * up.
 */
#include "ksged/export_individual.h"

#include <string>

#include "config/config_state.h"
#include "gedcom/foreign_chars.h"
#include "gedcom/name.h"
#include "gedcom/place.h"
#include "ksged/export_options.h"
#include "ksged/export_output.h"
#include "platform/dos_fs.h"
#include "store/file_set.h"
#include "store/flag_set.h"
#include "store/supplementary.h"

namespace ksged {
namespace {

using store::PersonRecord;
using store::SupplementaryKind;

const ExportOptions& Options() {
  return ExportState().Options;
}

bool AnyNotEmpty(const std::array<std::string, 4>& texts) {
  for (const std::string& text : texts)
    if (!text.empty()) return true;
  return false;
}

// The test is for an empty text, so a field holding one blank still gets its line. The prefix must
// bring its own trailing blank, as nothing is put between the two parts.
void WriteIfNotEmpty(std::string_view prefix, std::string_view text) {
  if (!text.empty()) WriteGedcomLine({prefix, text});
}

// ---- Preparing the record ----

void PrepareNames(PersonRecord& p) {
  // Pointers, so that the loops below change the record itself. Name order, sex and reference
  // number are left out and reach the file as stored.
  std::array<std::string*, 6> names = {&p.Surname, &p.FirstName,       &p.Middle1,
                                       &p.Middle2, &p.TitleOrNickname, &p.Suffix};
  std::array<std::array<std::string, 4>*, 3> places = {&p.BirthPlace, &p.DeathPlace,
                                                       &p.BurialPlace};
  // Replacement comes before the encoding steps, so whatever characters it puts into a text are
  // encoded as well. In the other order they would reach the NAME and PLAC lines unencoded.
  if (Options().ReplaceForeignChars) {
    for (std::string* text : names) *text = gedcom::ReplaceForeignCharacters(*text);
    for (auto* event : places)
      for (std::string& place : *event) place = gedcom::ReplaceForeignCharacters(place);
  }
  // Each given name stays one word on the NAME line, and no place part
  // carries its own comma into the joined PLAC value.
  for (std::string* given : {&p.FirstName, &p.Middle1, &p.Middle2}) {
    gedcom::EncodeGivenName(*given);
  }
  // Covers the three places held in the person record. The places of a user event come from
  // another file and are encoded in WriteUserEvent, so a new place field needs its own call before
  // WritePlaceLine joins it.
  for (auto* event : places)
    for (std::string& place : *event) gedcom::EncodePlacePart(place);
}

// ---- Person blocks ----

void WriteNameLines(const PersonRecord& p) {
  // The blanks between the given names are written even when a middle name is empty: John, no
  // middle names, Smith gives "1 NAME John  /Smith/" with two blanks before the slash. The suffix
  // follows the closing slash without a blank.
  WriteGedcomLine(
      {"1 NAME ", p.FirstName, " ", p.Middle1, " ", p.Middle2, "/", p.Surname, "/", p.Suffix});
  WriteIfNotEmpty("1 TITL ", p.TitleOrNickname);
  if (Options().ExportUniqueData) WriteIfNotEmpty("1 DATA KINSTEAD NAME ORDER: ", p.NameOrder);
  // With the unique data option the value goes out whatever it is, even empty. Without it a value
  // other than M or F drops the line, which keeps the file to the two letters.
  if (Options().ExportUniqueData || p.Sex == "M" || p.Sex == "F")
    WriteGedcomLine({"1 SEX ", p.Sex});
  WriteIfNotEmpty("1 REFN ", p.IdNumber);
}

// Writes one event as a level 1 line with its date, place and place codes below it. The tag line
// carries level and tag without a trailing blank, because it may stand alone or be followed by the
// one-character date.
void WriteEventBlock(std::string_view tagLine, const std::string& date, const std::string& code,
                     const std::array<std::string, 4>& places,
                     const std::array<std::string, 4>& placeCodes) {
  // Place codes do not count here: an event with codes but neither date nor place text is left
  // out. A place alone is enough, and the event then has no DATE line.
  if (date.empty() && !AnyNotEmpty(places)) return;
  // A one-character date ("Y": the event took place, no date known) is said
  // on the event line itself, as "1 DEAT Y"; it is no date for a DATE line.
  if (date.size() == 1) {
    WriteGedcomLine({tagLine, " ", date});
  } else {
    WriteGedcomLine(tagLine);
    // An empty date has size 0 and so reaches this branch too, when a place caused the block. It
    // needs this second test, or a DATE line without a value would follow.
    if (!date.empty()) WriteDateLine("2 DATE ", date, code);
  }
  WritePlaceLine(places);
  // Depends on the option alone, not on whether a PLAC line was written, so an event with just a
  // date still gets a line of four codes when unique data is exported.
  WritePlaceCodeLine('2', placeCodes);
}

// ---- Supplementary blocks ----

void WriteUserEvent(const PersonRecord& person, SupplementaryKind kind, bool wanted,
                    const std::string& tag) {
  // Filled by WantedSupplementary and meaningful only after it returns true. The other
  // supplementary writers follow the same pattern: declare, fetch, leave early, write.
  store::EventRecord e;
  if (!WantedSupplementary(person, kind, wanted, e)) return;
  // The record's existence is enough for this line. A record with empty fields still gives the
  // event line, here with the tag taken from the database settings.
  WriteGedcomLine({"1 ", tag});
  if (!e.EventDate.empty()) WriteDateLine("2 DATE ", e.EventDate, e.EventDateCode);
  // PrepareNames has not seen these places. The change stays in the local record and ends with
  // this call.
  for (std::string& place : e.EventPlace) gedcom::EncodePlacePart(place);
  WritePlaceLine(e.EventPlace);
  WriteIfNotEmpty("2 NOTE ", e.EventNote);
}

void WriteNameChange(const PersonRecord& person) {
  store::NameChangeRecord n;
  if (!WantedSupplementary(person, SupplementaryKind::NameChange, Options().ExportNameChange, n))
    return;
  WriteGedcomLine("1 EVEN NAME LEGALLY CHANGED");
  if (!n.ChangeDate.empty()) WriteDateLine("2 DATE ", n.ChangeDate, n.ChangeDateCode);
  // Same layout as the NAME line of the person, one level lower because it belongs to the EVEN
  // line above. It is written for an existing record even when the new names are empty.
  WriteGedcomLine({"2 NAME ", n.NewFirstName, " ", n.NewMiddle1, " ", n.NewMiddle2, "/",
                   n.NewSurname, "/", n.NewSuffix});
  if (Options().ExportUniqueData) WriteIfNotEmpty("2 DATA KINSTEAD NAME ORDER: ", n.NewNameOrder);
  WriteIfNotEmpty("2 NOTE ", n.ChangeNote);
}

void WriteImmigration(const PersonRecord& person) {
  store::ImmigrationRecord m;
  if (!WantedSupplementary(person, SupplementaryKind::Immigration, Options().ExportImmigration, m))
    return;
  // One stored record can give up to three separate events, and each is written on its own data. A
  // record holding just the country left gives "1 EMIG" with its PLAC line and no IMMI or NATU.
  if (!m.ImmigrationDate.empty() || !m.ImmigratedTo.empty()) {
    WriteGedcomLine("1 IMMI");
    if (!m.ImmigrationDate.empty())
      WriteDateLine("2 DATE ", m.ImmigrationDate, m.ImmigrationDateCode);
    WriteIfNotEmpty("2 PLAC ", m.ImmigratedTo);
  }
  if (!m.EmigratedFrom.empty()) {
    WriteGedcomLine("1 EMIG");
    WriteGedcomLine({"2 PLAC ", m.EmigratedFrom});
  }
  if (!m.NaturalizationDate.empty()) {
    WriteGedcomLine("1 NATU");
    WriteDateLine("2 DATE ", m.NaturalizationDate, m.NaturalizationDateCode);
  }
}

void WriteAddress(const PersonRecord& person) {
  store::AddressRecord a;
  if (!WantedSupplementary(person, SupplementaryKind::Address, Options().ExportAddress, a)) return;
  // Written even when the first address line is empty, since the CONT, DATA and PHON lines below
  // are level 2 and need this line as their parent.
  WriteGedcomLine({"1 ADDR ", a.AddressLine[0]});
  WriteIfNotEmpty("2 CONT ", a.AddressLine[1]);
  WriteIfNotEmpty("2 CONT ", a.AddressLine[2]);
  if (Options().ExportUniqueData) {
    if (a.InAddressList != 0) WriteGedcomLine("2 DATA KINSTEAD: INCLUDE IN ADDRESS LIST");
    if (a.FamilyAddress != 0) WriteGedcomLine("2 DATA KINSTEAD: FAMILY ADDRESS");
    WriteIfNotEmpty("2 DATA KINSTEAD: MAIL TO: ", a.MailTo);
  }
  WriteIfNotEmpty("2 PHON ", a.Phone);
}

void WriteCensus(const PersonRecord& person) {
  store::CensusRecord c;
  if (!WantedSupplementary(person, SupplementaryKind::Census, Options().ExportCensus, c)) return;
  for (int k = 0; k < store::CensusRecord::kEntries; ++k) {
    // The year decides whether an entry counts, so a place without a year is dropped. An empty
    // entry is skipped and does not end the loop: years in entries 1 and 3 both come out.
    if (c.CensusYear[k].empty()) continue;
    WriteGedcomLine("1 CENS");
    WriteGedcomLine({"2 YEAR ", c.CensusYear[k]});
    WriteIfNotEmpty("2 PLAC ", c.CensusPlace[k]);
  }
}

void WriteVoyageLeg(std::string_view eventLine, const std::string& port, const std::string& date,
                    const std::string& code) {
  // A leg without port and date leaves no bare event line. The lines below are level 3 under the
  // level 2 event, and WriteDateLine takes its level from the prefix, so the date code line
  // becomes level 3 too.
  if (port.empty() && date.empty()) return;
  WriteGedcomLine(eventLine);
  WriteIfNotEmpty("3 PORT ", port);
  if (!date.empty()) WriteDateLine("3 DATE ", date, code);
}

void WritePassengerList(const PersonRecord& person) {
  store::PassengerListRecord l;
  if (!WantedSupplementary(person, SupplementaryKind::PassengerList, Options().ExportPassengerList,
                           l))
    return;
  WriteGedcomLine("1 EVEN Passenger list information");
  WriteIfNotEmpty("2 SHIP ", l.ShipName);
  WriteVoyageLeg("2 EVEN Embarkment", l.EmbarkPort, l.EmbarkDate, l.EmbarkDateCode);
  WriteVoyageLeg("2 EVEN Arrival", l.ArrivalPort, l.ArrivalDate, l.ArrivalDateCode);
  WriteIfNotEmpty("2 NOTE ", l.ListNote);
}

void WriteSocialSecurity(const PersonRecord& person) {
  store::SsnRecord s;
  if (!WantedSupplementary(person, SupplementaryKind::Ssn, Options().ExportSsn, s)) return;
  // The issue, residence and note lines are level 2 under the SSN line. Without a number they
  // would hang from whatever level 1 line came before, so the record is passed over.
  if (s.SsNumber.empty()) return;
  WriteGedcomLine({"1 SSN ", s.SsNumber});
  WriteIfNotEmpty("2 COMM ISSUED: ", s.SsIssued);
  WriteIfNotEmpty("2 COMM RESIDED: ", s.SsResided);
  WriteIfNotEmpty("2 COMM SSN NOTE: ", s.SsNote);
}

void WriteSource(const PersonRecord& person) {
  store::SourceRecord s;
  if (!WantedSupplementary(person, SupplementaryKind::Source, Options().ExportSource, s)) return;
  WriteIfNotEmpty("1 SOUR ", s.SourceText);
}

void WriteMiscellaneous(const PersonRecord& person) {
  store::MiscRecord m;
  if (!WantedSupplementary(person, SupplementaryKind::Misc, Options().ExportMisc, m)) return;
  WriteIfNotEmpty("1 OCCU ", m.Occupation);
  WriteIfNotEmpty("1 EDUC ", m.Education);
  WriteIfNotEmpty("1 RELI ", m.Religion);
  WriteIfNotEmpty("1 COMM POLITICAL PARTY: ", m.PoliticalParty);
  WriteIfNotEmpty("1 COMM HOBBIES: ", m.Hobbies);
  // The two dates belong to the MILI line and are dropped when the service text is empty. Both use
  // the same DATE tag, so a reader tells them apart by their order.
  if (!m.Military.empty()) {
    WriteGedcomLine({"1 MILI ", m.Military});
    if (!m.MilitaryDate1.empty()) WriteDateLine("2 DATE ", m.MilitaryDate1, m.MilitaryDate1Code);
    if (!m.MilitaryDate2.empty()) WriteDateLine("2 DATE ", m.MilitaryDate2, m.MilitaryDate2Code);
  }
  for (const std::string& membership : m.Membership)
    WriteIfNotEmpty("1 COMM MEMBERSHIP: ", membership);
  for (const store::Achievement& a : m.Achievement) {
    // An achievement is known by its text; a date without text is skipped, and later entries are
    // still looked at.
    if (a.AchievementText.empty()) continue;
    WriteGedcomLine({"1 COMM ACHIEVEMENT: ", a.AchievementText});
    if (!a.AchievementDate.empty())
      WriteDateLine("2 DATE ", a.AchievementDate, a.AchievementDateCode);
  }
}

// ---- Notes ----

void WriteNotes(PersonRecord& person) {
  const ExportOptions& o = Options();
  // The two kinds of note get their own KST_ headings only when unique data is exported and
  // combining is off. Without the unique data option they are joined whatever CombineNotes says.
  const bool separate = o.ExportUniqueData && !o.CombineNotes;
  std::string prefix = "1 NOTE ";
  store::NotesRecord internal;
  if (WantedSupplementary(person, SupplementaryKind::Notes, o.ExportInternalNotes, internal)) {
    // Kept outside the callback and captured by reference, because the callback is called once per
    // line and must remember how far it has come.
    size_t next = 0;
    const std::string after = WriteGedcomNoteLines(separate ? "1 NOTE KST_INTERNAL " : prefix,
                                                   [&internal, &next](std::string& line) {
                                                     if (next >= internal.NoteLine.size())
                                                       return false;
                                                     line = internal.NoteLine[next++];
                                                     return true;
                                                   });
    // Joining works through the returned prefix. Internal lines a and b give "1 NOTE a" and "2
    // CONT b", and the first file line c follows as "2 CONT c". If no internal line was written
    // the prefix is still "1 NOTE ", so the file opens the note itself.
    if (!separate) prefix = after;
  }
  if (!o.ExportExternalNotes || !store::TestFlag(person.PersonFlags, store::kFlagNoteFile)) return;
  // The lookup may clear the note flag in the person when the file is missing, which is why this
  // function takes the person as non-const. A missing file adds no line.
  if (auto file = ExistingPersonNoteFile(person))
    WriteNoteFileLines(separate ? "1 NOTE KST_EXTERNAL " : prefix, *file);
}

void WriteFamilyLinks(const PersonRecord& p) {
  // Family number 0 marks an unused entry. It is skipped instead of ending the loop, so a gap in
  // the list hides no later spouse.
  for (const store::SpouseEntry& spouse : p.Spouses)
    if (spouse.SpouseFamily != 0)
      WriteGedcomLine({"1 FAMS @F", std::to_string(spouse.SpouseFamily), "@"});
  if (p.ParentFamily != 0) WriteGedcomLine({"1 FAMC @F", std::to_string(p.ParentFamily), "@"});
}

}  // namespace

void WriteIndividual() {
  PersonRecord& p = store::Store().CurrentPerson;
  const ExportOptions& o = Options();
  const config::DatabaseSettings& settings = config::Configuration().Settings;
  // Must come before the names and places are written. It alters the shared record, so code that
  // needs the stored texts after the export has to read the person again.
  PrepareNames(p);
  WriteGedcomLine({"0 @I", std::to_string(p.RecordNumber), "@ INDI"});
  WriteNameLines(p);
  WriteEventBlock("1 BIRT", p.BirthDate, p.BirthDateCode, p.BirthPlace, p.BirthPlaceCode);
  WriteEventBlock("1 DEAT", p.DeathDate, p.DeathDateCode, p.DeathPlace, p.DeathPlaceCode);
  WriteEventBlock("1 BURI", p.BurialDate, p.BurialDateCode, p.BurialPlace, p.BurialPlaceCode);
  if (store::TestFlag(p.PersonFlags, store::kFlagAdopted)) WriteGedcomLine("1 ADOP Y");
  // Event2 goes out before the name change and Event1 after it. Sorting these calls by number
  // would change the order of the lines in the file.
  WriteUserEvent(p, SupplementaryKind::Event2, o.ExportEvent2, settings.Event2Tag);
  WriteNameChange(p);
  WriteUserEvent(p, SupplementaryKind::Event1, o.ExportEvent1, settings.Event1Tag);
  WriteImmigration(p);
  WriteAddress(p);
  WriteCensus(p);
  WritePassengerList(p);
  WriteSocialSecurity(p);
  WriteSource(p);
  WriteMiscellaneous(p);
  WriteNotes(p);
  WriteFamilyLinks(p);
}

}  // namespace ksged
