#include "ksged/import_individual.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_state.h"
#include "gedcom/date.h"
#include "gedcom/line_reader.h"
#include "gedcom/note.h"
#include "gedcom/place.h"
#include "ksged/import_convert.h"
#include "ksged/import_line.h"
#include "ksged/import_slots.h"
#include "ksged/import_state.h"
#include "store/file_set.h"
#include "store/flag_set.h"
#include "text/text_utils.h"

namespace ksged {
namespace {

using store::SupplementaryKind;
using Kind = store::SupplementaryKind;

using namespace import_line;

constexpr uint16_t kMaxRecordNumber = 65535;
constexpr size_t kNewSuffixLength = 5;

// ---- The working person ----

PersonImportState& W() {
  return PersonImport();
}
store::PersonRecord& P() {
  return PersonImport().person;
}
void ReadLine() {
  ReadGedcomLine();
}
// Repeats: read a line and apply `subLines`, until the block ends.
template <class SubLines>
void Block(const SubLines& subLines) {
  do {
    ReadLine();
    subLines();
  } while (!AtBlockEnd());
}

size_t IndexOf(Kind kind) {
  return static_cast<size_t>(kind);
}
bool IsContinuingKind(Kind kind) {
  return kind == Kind::Event1 || kind == Kind::Event2 || kind == Kind::NameChange;
}
bool Started(Kind kind) {
  return W().started[IndexOf(kind)] != 0;
}

uint32_t FileBit(store::StoreFile file) {
  return 1U << static_cast<unsigned>(file);
}

// Opens a supplementary file for its use by the current person. The file
// stays open to the end of the pass, its writes gathered: an open would only
// count the records again, which the writes since have kept in step, except
// after an open made while the database held no person. What was gathered
// goes to the file before it is opened again, so a failed write is reported.
void UseSupplementaryFile(store::StoreFile file) {
  ImportState& run = Import();
  const uint32_t bit = FileBit(file);
  run.passFilesUsed |= bit;
  const bool counted = (run.passFilesUncounted & bit) == 0 && store::PersonCount() > 0;
  if (store::IsStoreFileOpen(file) && counted) return;
  if (store::IsStoreFileOpen(file)) store::FlushStoreFile(file);
  store::OpenStoreFile(file);
  store::DeferStoreWrites(file);
  if (store::PersonCount() == 0)
    run.passFilesUncounted |= bit;
  else
    run.passFilesUncounted &= ~bit;
}

// Starting a supplementary record of this person. EVENT1, EVENT2 and
// NAMECH continue in the record their first block wrote; the other kinds
// start once per person. A file already holding 65535 records gets none.
template <class Record>
void Start(Kind kind, Record& work) {
  uint16_t& started = W().started[IndexOf(kind)];
  const bool continuing = IsContinuingKind(kind);
  if (!continuing && started != 0) return;
  const store::StoreFile file = store::FileOf(kind);
  if (kind == Kind::Source || kind == Kind::Notes) UseSupplementaryFile(file);
  const int bit = store::FlagBitOf(kind);
  if (continuing && started != 0 && store::TestFlag(P().PersonFlags, bit)) {
    store::ReadRecord(file, started, work);
    return;
  }
  work = Record{};
  const int32_t next = store::Count(file) + 1;
  if (next > kMaxRecordNumber) return;
  work.RecordNumber = static_cast<uint16_t>(next);
  work.OwnerRecord = P().RecordNumber;
  store::SetFlag(P().PersonFlags, bit, true);
  started = work.RecordNumber;
}

template <class Record>
void WriteStarted(Kind kind, const Record& work) {
  if (!Started(kind) || work.RecordNumber == 0) return;
  store::WriteRecord(store::FileOf(kind), work.RecordNumber, work);
}

// ---- Sources ----

void TakeSource(std::string_view label) {
  Start(Kind::Source, W().source);
  const std::string value = Value();
  std::string text = value;
  if (gedcom::StartsWith(value, "@")) {
    const std::string pointer = value.substr(1);
    const std::string id = pointer.substr(0, pointer.find('@'));
    text = FindSourceTitle(id).value_or(pointer);
  }
  if (!text.empty() && !label.empty()) text += " (" + std::string(label) + ")";
  W().source.SourceText = text.substr(0, 76);
  Consume();
}

// ---- Birth, death and burial ----

enum class LifeEvent { Birth, Death, Burial };

void LifeEventSubLine(LifeEvent which) {
  store::PersonRecord& p = P();
  const bool ksdf = Import().KsdfFile;
  std::string& date = which == LifeEvent::Birth   ? p.BirthDate
                      : which == LifeEvent::Death ? p.DeathDate
                                                  : p.BurialDate;
  std::string& code = which == LifeEvent::Birth   ? p.BirthDateCode
                      : which == LifeEvent::Death ? p.DeathDateCode
                                                  : p.BurialDateCode;
  auto& places = which == LifeEvent::Birth   ? p.BirthPlace
                 : which == LifeEvent::Death ? p.DeathPlace
                                             : p.BurialPlace;
  auto& placeCodes = which == LifeEvent::Birth   ? p.BirthPlaceCode
                     : which == LifeEvent::Death ? p.DeathPlaceCode
                                                 : p.BurialPlaceCode;
  if (TagBelow("DATE", 1)) {
    if (which == LifeEvent::Burial) p.BurialKind = "B";
    TakeDate(date, code);
  }
  if (Has("KINSTEAD DATE CODE")) TakeDateCode(code);
  if (TagBelow("PLAC", 1)) {
    if (ksdf && which == LifeEvent::Birth) {
      W().ssn.SsIssued = Value();
      Consume();
    } else if (ksdf && which == LifeEvent::Death) {
      W().ssn.SsResided = Value();
      Consume();
    } else {
      TakePlace(places, store::person_width::kPlace);
    }
  }
  if (Has("KINSTEAD PLACE CODES")) {
    TakePlaceCodes(placeCodes);
  }
  if (Starts("2 SOUR") && !store::TestFlag(p.PersonFlags, store::kFlagSource)) {
    static constexpr std::string_view kLabels[] = {"BIRTH", "DEATH", "BURIAL"};
    TakeSource(kLabels[static_cast<int>(which)]);
  }
}

// "1 DEAT Y": the event took place, no date is recorded.
void TakeEventWithoutDate(LifeEvent which) {
  const std::string_view value = text::TrimmedView(gedcom::WithoutView(Line(), 7), 'B');
  if (value != "Y" && value != "y") return;
  store::PersonRecord& p = P();
  switch (which) {
    case LifeEvent::Birth:
      p.BirthDate = "Y";
      break;
    case LifeEvent::Death:
      p.DeathDate = "Y";
      break;
    case LifeEvent::Burial:
      p.BurialKind = "B";
      p.BurialDate = "Y";
      break;
  }
}

void LifeEventBlock(LifeEvent which) {
  bool& taken = W().lifeEventTaken[static_cast<size_t>(which)];
  if (taken) {
    Block([] {});  // a later one of the same kind: its lines are passed over
  } else {
    taken = true;
    TakeEventWithoutDate(which);
    Block([which] { LifeEventSubLine(which); });
  }
  W().retry = 0;
}

// "1 CREM": the burial block of a cremation. The first burial or cremation
// of the record is taken; a cremation gives BurialKind "C".
void CremationBlock() {
  const bool first = !W().lifeEventTaken[static_cast<size_t>(LifeEvent::Burial)];
  LifeEventBlock(LifeEvent::Burial);
  store::PersonRecord& p = P();
  const bool anyPlace = std::any_of(p.BurialPlace.begin(), p.BurialPlace.end(),
                                    [](const std::string& place) { return !place.empty(); });
  if (first && (!p.BurialDate.empty() || anyPlace)) p.BurialKind = "C";
}

// ---- Supplementary blocks ----

void AddressBlock() {
  store::AddressRecord& a = W().address;
  Start(Kind::Address, a);
  a.AddressLine[0] = Value();
  Block([&a] {
    if (Tag("CONT")) {
      if (a.AddressLine[1].empty())
        a.AddressLine[1] = Value();
      else if (a.AddressLine[2].empty())
        a.AddressLine[2] = Value();
      Consume();
    }
    if (Tag("DATA") && Has("INCLUDE IN ADDRESS LIST")) {
      a.InAddressList = 1;
      Consume();
    }
    if (Tag("DATA") && Has("FAMILY ADDRESS")) {
      a.FamilyAddress = 1;
      Consume();
    }
    if (Tag("DATA") && Has("MAIL TO:")) {
      a.MailTo = gedcom::Without(Line(), std::string_view("2 DATA KINSTEAD: MAIL TO: ").size());
      Consume();
    }
    if (Tag("PHON")) {
      a.Phone = Value();
      Consume();
    }
  });
  W().retry = 0;
}

void ImmigrationBlock() {
  store::ImmigrationRecord& m = W().immigration;
  Start(Kind::Immigration, m);
  Block([&m] {
    if (Starts("2 DATE")) TakeDate(m.ImmigrationDate, m.ImmigrationDateCode);
    if (Tag("DATA KINSTEAD DATE CODE")) TakeDateCode(m.ImmigrationDateCode);
    if (Starts("2 NOTE")) {
      m.ImmigrationNote = NoteValue(Value());
      Consume();
    }
    if (Starts("2 PLAC")) {
      m.ImmigratedTo = Value();
      Consume();
    }
  });
  W().retry = 0;
}

void NaturalisationBlock() {
  store::ImmigrationRecord& m = W().immigration;
  Start(Kind::Immigration, m);
  ReadLine();
  if (Starts("2 DATE")) {
    TakeDate(m.NaturalizationDate, m.NaturalizationDateCode);
    ReadLine();
    if (Tag("DATA KINSTEAD DATE CODE")) {
      TakeDateCode(m.NaturalizationDateCode);
      ReadLine();
    }
    if (Starts("2 NOTE")) {
      m.ImmigrationNote = NoteValue(Value());
      Consume();
    }
  }
  W().retry = 0;
}

void EmigrationBlock() {
  store::ImmigrationRecord& m = W().immigration;
  Start(Kind::Immigration, m);
  ReadLine();
  if (Tag("PLAC") || Tag("CTRY")) {
    m.EmigratedFrom = Value();
    ReadLine();
    if (Tag("NOTE")) {
      m.ImmigrationNote = NoteValue(Value());
      Consume();
    }
  }
  W().retry = 0;
}

void EventBlock(Kind kind) {
  store::EventRecord& e = W().event;
  const store::StoreFile file = store::FileOf(kind);
  UseSupplementaryFile(file);
  Start(kind, e);
  const int level = Level();
  if (text::WordCount(Line()) > 2) TakeDate(e.EventDate, e.EventDateCode);
  Block([&e, level] {
    if (TagBelow("DATE", level)) TakeDate(e.EventDate, e.EventDateCode);
    if (Has("KINSTEAD DATE CODE")) TakeDateCode(e.EventDateCode);
    if (TagBelow("PLAC", level)) TakePlace(e.EventPlace, 32);
    if (Starts("2 NOTE")) {
      e.EventNote = NoteValue(Value());
      Consume();
    }
  });
  ReplaceImportChars(e);
  WriteStarted(kind, e);
  W().retry = 0;
}

// The census year of a YEAR line (its first 4 characters) or of a DATE
// line (the year of the date).
std::string CensusYearOfLine() {
  if (Tag("YEAR")) return Value().substr(0, 4);
  constexpr size_t kYearStart = 5;  // day and month before it
  const std::string date = gedcom::ConvertDateLine(Line(), Dialect()).date;
  return text::Trim(gedcom::Without(date, kYearStart).substr(0, 4), 'B');
}

void CensusBlock() {
  store::CensusRecord& c = W().census;
  Start(Kind::Census, c);
  ReadLine();
  if (TagBelow("YEAR", 1) || TagBelow("DATE", 1)) {
    const std::string year = CensusYearOfLine();
    int free = -1;
    for (int k = 0; k < store::CensusRecord::kEntries && free < 0 && !year.empty(); ++k)
      if (c.CensusYear[static_cast<size_t>(k)].empty()) free = k;
    if (free >= 0) c.CensusYear[static_cast<size_t>(free)] = year;
    ReadLine();
    if (Starts("2 PLAC")) {
      if (free >= 0) c.CensusPlace[static_cast<size_t>(free)] = Value();
      ReadLine();
    }
  }
  W().retry = 0;
}

// Given names, surname and suffix of a "2 NAME" line under a name change.
// The surname ends at the last "/": the writer puts the suffix after it, and
// the suffix is kept apart rather than joined to the surname.
void TakeNewName(store::NameChangeRecord& n) {
  const std::string value = Value();
  const size_t slash = value.find('/');
  std::string surname;
  std::string suffix;
  std::string given = value;
  if (slash != std::string::npos) {
    surname = value.substr(slash + 1);
    const size_t last = surname.rfind('/');
    if (last != std::string::npos) {
      suffix = text::Trim(surname.substr(last + 1), 'B');
      surname.resize(last);
    }
    std::erase(surname, '/');
    given = text::Trim(value.substr(0, slash), 'R');
  }
  n.NewSurname = surname.empty() ? "???" : surname;
  n.NewSuffix = suffix.substr(0, kNewSuffixLength);
  n.NewFirstName = text::Words(given, 1, 1);
  n.NewMiddle1 = text::Words(given, 2, 1);
  n.NewMiddle2 = text::Words(given, 3, 1);
}

void NameChangeBlock() {
  store::NameChangeRecord& n = W().nameChange;
  UseSupplementaryFile(store::StoreFile::NameChange);
  Start(Kind::NameChange, n);
  ReadLine();
  if (Starts("2 DATE")) {
    TakeDate(n.ChangeDate, n.ChangeDateCode);
    ReadLine();
  }
  if (Tag("DATA KINSTEAD DATE CODE")) {
    TakeDateCode(n.ChangeDateCode);
    ReadLine();
  }
  if (Starts("2 NAME")) {
    TakeNewName(n);
    ReadLine();
  }
  if (Starts("2 DATA KINSTEAD NAME ORDER:")) {
    n.NewNameOrder =
        gedcom::Without(Line(), std::string_view("2 DATA KINSTEAD NAME ORDER: ").size());
    std::erase(n.NewNameOrder, ' ');
    ReadLine();
  }
  if (Starts("2 NOTE")) {
    n.ChangeNote = NoteValue(Value());
    ReadLine();
  }
  WriteStarted(Kind::NameChange, n);
  W().retry = 0;
}

void PassengerSubLine() {
  PersonImportState& w = W();
  store::PassengerListRecord& l = w.passengers;
  const std::string upper = text::UpperText(Line());
  if (gedcom::Contains(upper, "EVEN EMBARKMENT")) {
    w.embarkation = true;
    w.arrival = false;
  }
  if (gedcom::Contains(upper, "EVEN ARRIVAL")) {
    w.embarkation = false;
    w.arrival = true;
  }
  if (Tag("SHIP")) {
    l.ShipName = Value();
    Consume();
  }
  if (Tag("DATE")) {
    if (w.embarkation)
      TakeDate(l.EmbarkDate, l.EmbarkDateCode);
    else if (w.arrival)
      TakeDate(l.ArrivalDate, l.ArrivalDateCode);
    Consume();
  }
  if (Tag("PORT")) {
    if (w.embarkation) l.EmbarkPort = Value();
    if (w.arrival) l.ArrivalPort = Value();
    Consume();
  }
  if (Has("KINSTEAD DATE CODE")) {
    std::string ignored;
    TakeDateCode(w.embarkation ? l.EmbarkDateCode : w.arrival ? l.ArrivalDateCode : ignored);
  }
  if (Starts("2 NOTE")) {
    l.ListNote = NoteValue(Value());
    Consume();
  }
}

void PassengerBlock() {
  Start(Kind::PassengerList, W().passengers);
  W().embarkation = false;
  W().arrival = false;
  Block(PassengerSubLine);
  W().retry = 0;
}

void SsnBlock() {
  store::SsnRecord& s = W().ssn;
  Start(Kind::Ssn, s);
  s.SsNumber = gedcom::Without(Line(), Starts("1 SSN") ? 6 : 12);
  Consume();
  ReadLine();
  if (Has("COMM ISSUED:")) {
    s.SsIssued = gedcom::Without(Line(), 15);
    ReadLine();
  }
  if (Has("COMM RESIDED:")) {
    s.SsResided = gedcom::Without(Line(), 16);
    Consume();
    ReadLine();
  }
  // The writer's last line of the block; a line that is not it is left for
  // the dispatch.
  if (Has("COMM SSN NOTE:")) {
    s.SsNote = gedcom::Without(Line(), std::string_view("2 COMM SSN NOTE: ").size());
    Consume();
  }
  WriteStarted(Kind::Ssn, s);
  W().retry = 0;
}

void MilitaryBlock() {
  store::MiscRecord& m = W().misc;
  Start(Kind::Misc, m);
  m.Military = Value();
  Consume();
  ReadLine();
  if (!Starts("2 DATE")) {
    W().retry = 0;
    return;
  }
  TakeDate(m.MilitaryDate1, m.MilitaryDate1Code);
  ReadLine();
  if (Tag("DATA KINSTEAD DATE CODE")) {
    TakeDateCode(m.MilitaryDate1Code);
    ReadLine();
  }
  if (Starts("2 DATE")) {
    TakeDate(m.MilitaryDate2, m.MilitaryDate2Code);
    ReadLine();
  }
  if (Tag("DATA KINSTEAD DATE CODE")) {
    TakeDateCode(m.MilitaryDate2Code);
    ReadLine();
  }
  W().retry = 0;
}

void MembershipLine() {
  store::MiscRecord& m = W().misc;
  Start(Kind::Misc, m);
  Line() = gedcom::Without(Line(), 19);
  for (std::string& entry : m.Membership) {
    if (!entry.empty()) continue;
    entry = Line();
    Consume();
    return;
  }
}

void AchievementBlock() {
  store::MiscRecord& m = W().misc;
  Start(Kind::Misc, m);
  Line() = gedcom::Without(Line(), 20);
  W().retry = 0;
  for (store::Achievement& a : m.Achievement) {
    if (!a.AchievementText.empty()) continue;
    a.AchievementText = Line();
    Consume();
    ReadLine();
    if (Starts("2 DATE")) {
      TakeDate(a.AchievementDate, a.AchievementDateCode);
      ReadLine();
    }
    if (Tag("DATA KINSTEAD DATE CODE")) {
      TakeDateCode(a.AchievementDateCode);
      ReadLine();
    }
    return;
  }
}

// ---- Notes ----

bool MarkerAt8(std::string_view marker) {
  return Line().size() >= 7 && Line().compare(7, marker.size(), marker) == 0;
}

void RemoveMarker() {
  if (MarkerAt8("KST_INTERNAL") || MarkerAt8("KST_EXTERNAL")) Line().erase(7, 13);
}

void OpenPersonNoteFile() {
  OpenImportNoteFile(false, P().RecordNumber);
}

// The note's lines fill the free internal lines, a longer line going on in
// the next; what is left goes to the note file in mode 3 and is dropped in
// the others.
void InternalNoteLines() {
  PersonImportState& w = W();
  const bool restToFile = Import().notesMode == 3;
  std::vector<std::string> rest;
  for (const std::string& line : ReadNoteText()) {
    std::string_view text = line;
    bool placed = false;
    while (w.noteLineIndex <= 4 && (!placed || !text.empty())) {
      const size_t n = gedcom::WrapPoint(text, kInternalNoteLineLength);
      w.notes.NoteLine[static_cast<size_t>(w.noteLineIndex - 1)] = text.substr(0, n);
      ++w.noteLineIndex;
      text.remove_prefix(n);
      placed = true;
    }
    if (restToFile && (!placed || !text.empty())) rest.emplace_back(text);
  }
  if (rest.empty()) return;
  OpenPersonNoteFile();
  WriteNoteText(rest);
}

void ImportPersonNote() {
  const uint8_t mode = Import().notesMode;
  if (mode == 4) {
    Consume();
    return;
  }
  const bool internalMarker = MarkerAt8("KST_INTERNAL");
  RemoveMarker();
  if (mode == 1 || (mode == 0 && !internalMarker)) {
    store::SetFlag(P().PersonFlags, store::kFlagNoteFile, true);
    OpenPersonNoteFile();
    WriteNoteLines();
  } else if (mode == 2 || mode == 0) {
    Start(Kind::Notes, W().notes);
    InternalNoteLines();
  } else {
    Start(Kind::Notes, W().notes);
    if (W().noteLineIndex > 4) {
      OpenPersonNoteFile();
      WriteNoteLines();
    } else {
      InternalNoteLines();
    }
    if (Import().noteFileOpen) store::SetFlag(P().PersonFlags, store::kFlagNoteFile, true);
  }
  W().retry = 0;
}

// ---- The person tag table ----

// What the entries of the table look at more than once, found once for each
// form the line takes during a pass.
struct LineFacts {
  char at3 = 0;       // the character at column 3 (0: none)
  bool comm = false;  // "COMM " occurs in the line
};

LineFacts FactsOf(std::string_view line) {
  return {line.size() > 2 ? line[2] : '\0', gedcom::Contains(line, "COMM ")};
}

// An entry applies when `test` holds; entries whose test needs a given
// character at column 3 name it in `at3` (0: any line may match), so a line
// is tried only against the entries that can match it, in table order.
struct PersonEntry {
  char at3;
  bool (*test)(const LineFacts&);
  void (*run)();
};

void TakeMisc(std::string& field) {
  Start(Kind::Misc, W().misc);
  field = Value();
  Consume();
}

const config::DatabaseSettings& Settings() {
  return config::Configuration().Settings;
}

// GEDCOM's baptism tag, read as the event whose tag is BAPT while no event
// of the database has BAPM for its own.
bool IsBaptismFor(const std::string& tag) {
  return Tag("BAPM") && tag == "BAPT" && Settings().Event1Tag != "BAPM" &&
         Settings().Event2Tag != "BAPM";
}

void TakeEventTag(const std::string& tag, Kind kind) {
  if (tag.empty()) return;
  const bool atB = Line().size() > 2 && Line()[2] == 'B';
  if (Tag(tag) || (atB && IsBaptismFor(tag))) EventBlock(kind);
}

constexpr PersonEntry kPersonTable[] = {
    {'B', [](const LineFacts&) { return Starts("1 BIRT"); },
     [] { LifeEventBlock(LifeEvent::Birth); }},
    {'D', [](const LineFacts&) { return Starts("1 DEAT"); },
     [] { LifeEventBlock(LifeEvent::Death); }},
    {'B', [](const LineFacts&) { return Starts("1 BURI"); },
     [] { LifeEventBlock(LifeEvent::Burial); }},
    {'C', [](const LineFacts&) { return Starts("1 CREM"); }, CremationBlock},
    {'N', [](const LineFacts&) { return Starts("1 NAME"); },
     [] {
       if (!W().nameTaken) ParseNameLine(Line(), Import().searchSuffixes, P());
       W().nameTaken = true;
       Consume();
     }},
    {'T', [](const LineFacts&) { return Tag("TITL"); },
     [] {
       ParseTitleLine(Line(), Import().searchSuffixes, P());
       Consume();
     }},
    {'S', [](const LineFacts&) { return Tag("SEX"); },
     [] {
       if (Line().size() > 6) P().Sex = Line().substr(6, 1);
       Consume();
     }},
    {'A', [](const LineFacts&) { return Tag("ADOP"); },
     [] {
       store::SetFlag(P().PersonFlags, store::kFlagAdopted, true);
       Consume();
     }},
    {'R', [](const LineFacts&) { return Tag("REFN"); },
     [] {
       P().IdNumber = text::Trim(Value(), 'B');
       Consume();
     }},
    {0, [](const LineFacts&) { return Tag("AFN") || (Starts("1 RFN") && Import().CompactDialect); },
     [] {
       P().IdNumber = text::Trim(gedcom::Without(Line(), 6), 'B');
       Consume();
     }},
    {'D', [](const LineFacts&) { return Tag("DATA KINSTEAD NAME ORDER:"); },
     [] {
       P().NameOrder =
           gedcom::Without(Line(), std::string_view("1 DATA KINSTEAD NAME ORDER: ").size());
       std::erase(P().NameOrder, ' ');
       Consume();
     }},
    {0, [](const LineFacts&) { return Has("NAME LEGALLY CHANGED"); }, NameChangeBlock},
    {'A', [](const LineFacts&) { return Tag("ADDR"); }, AddressBlock},
    {'P', [](const LineFacts&) { return Tag("PHON"); },
     [] {
       Start(Kind::Address, W().address);
       W().address.Phone = Value();
       Consume();
     }},
    {'N', [](const LineFacts&) { return Tag("NATU"); }, NaturalisationBlock},
    {'I', [](const LineFacts&) { return Tag("IMMI"); }, ImmigrationBlock},
    {'E', [](const LineFacts&) { return Tag("EMIG"); }, EmigrationBlock},
    {0, [](const LineFacts&) { return true; },
     [] { TakeEventTag(Settings().Event1Tag, Kind::Event1); }},
    {0, [](const LineFacts&) { return true; },
     [] { TakeEventTag(Settings().Event2Tag, Kind::Event2); }},
    {'C', [](const LineFacts&) { return Tag("CENS"); }, CensusBlock},
    {'E',
     [](const LineFacts&) {
       return Starts("1 EVEN") && gedcom::Contains(text::UpperText(Line()), "PASSENGER LIST");
     },
     PassengerBlock},
    {'N', [](const LineFacts&) { return Starts("1 NOTE Social Security") && Import().KsdfFile; },
     [] {
       W().ssn.SsNumber = gedcom::Without(Line(), 31);
       std::erase(W().ssn.SsNumber, '-');
       Consume();
     }},
    {0, [](const LineFacts&) { return Starts("1 COMM SSN:") || Starts("1 SSN"); }, SsnBlock},
    {'S', [](const LineFacts&) { return Starts("1 SOUR"); }, [] { TakeSource(""); }},
    {'O', [](const LineFacts&) { return Tag("OCCU"); }, [] { TakeMisc(W().misc.Occupation); }},
    {'E', [](const LineFacts&) { return Tag("EDUC"); }, [] { TakeMisc(W().misc.Education); }},
    {'R', [](const LineFacts&) { return Tag("RELI"); }, [] { TakeMisc(W().misc.Religion); }},
    {0, [](const LineFacts& f) { return f.comm && Has("COMM POLITICAL PARTY:"); },
     [] {
       Start(Kind::Misc, W().misc);
       W().misc.PoliticalParty = gedcom::Without(Line(), 24);
       Consume();
     }},
    {0, [](const LineFacts& f) { return f.comm && Has("COMM HOBBIES:"); },
     [] {
       Start(Kind::Misc, W().misc);
       W().misc.Hobbies = gedcom::Without(Line(), 16);
       Consume();
     }},
    {'M', [](const LineFacts&) { return Starts("1 MILI"); }, MilitaryBlock},
    {0, [](const LineFacts& f) { return f.comm && Has("COMM MEMBERSHIP:"); }, MembershipLine},
    {0, [](const LineFacts& f) { return f.comm && Has("COMM ACHIEVEMENT:"); }, AchievementBlock},
    {'N', [](const LineFacts&) { return Starts("1 NOTE"); }, ImportPersonNote},
};

// One pass of the line over the table. An entry that applies may consume the
// line, read the next one or rewrite it; the entries after it see the line
// as it left it. An empty line matches no entry.
void DispatchPass() {
  LineFacts facts = FactsOf(Line());
  for (const PersonEntry& entry : kPersonTable) {
    if (Line().empty()) return;
    if (entry.at3 != 0 && entry.at3 != facts.at3) continue;
    if (!entry.test(facts)) continue;
    entry.run();
    facts = FactsOf(Line());
  }
}

// Writes what the person started, in the product's order.
void WriteSupplementaryRecords() {
  PersonImportState& w = W();
  WriteStarted(Kind::Census, w.census);
  WriteStarted(Kind::Immigration, w.immigration);
  WriteStarted(Kind::Address, w.address);
  WriteStarted(Kind::PassengerList, w.passengers);
  WriteStarted(Kind::Ssn, w.ssn);
  if (Started(Kind::Source)) {
    if (!w.source.SourceText.empty())
      WriteStarted(Kind::Source, w.source);
    else
      store::SetFlag(w.person.PersonFlags, store::kFlagSource, false);
  }
  WriteStarted(Kind::Misc, w.misc);
  WriteStarted(Kind::Notes, w.notes);
}

void CopyDefaultPlaceCodes(store::PersonRecord& p) {
  const config::ConfigRecord& c = config::Configuration().Config;
  p.BirthPlaceCode = c.DefaultBirthPlaceCode;
  p.DeathPlaceCode = c.DefaultDeathPlaceCode;
  p.BurialPlaceCode = c.DefaultBurialPlaceCode;
}

}  // namespace

void ResetPersonImport() {
  // Copied from a fresh state, so that the texts keep their buffers from one
  // person to the next.
  static const PersonImportState kFresh;
  PersonImport() = kFresh;
}

bool AllocatePersonNumber() {
  ImportState& run = Import();
  const uint16_t n =
      AllocateRecordNumber(store::StoreFile::Person, store::kPersonRecordSize,
                           store::Store().settings.DeletedPersons, run.deletedPersonCursor);
  if (n == 0) return false;
  ClearPersonSlot(run.staleRecords, n, n <= store::PersonCount());
  P().RecordNumber = n;
  return true;
}

void CloseSupplementaryFiles() {
  ImportState& run = Import();
  for (store::StoreFile file :
       {store::StoreFile::Event1, store::StoreFile::Event2, store::StoreFile::NameChange,
        store::StoreFile::Source, store::StoreFile::Notes})
    if ((run.passFilesUsed & FileBit(file)) != 0) {
      store::FlushStoreFile(file);  // throws what a gathered write met
      store::CloseStoreFile(file);
    }
  run.passFilesUsed = 0;
  run.passFilesUncounted = 0;
}

void DispatchPersonLine() {
  PersonImportState& w = W();
  const ImportState& run = Import();
  w.retry = 0;
  std::string before;
  for (;;) {
    before = Line();
    const uint32_t readsBefore = run.LineReads;
    DispatchPass();
    if (Line().empty()) return;
    // Every entry of the table that applies consumes the line, reads another
    // or rewrites it; a pass that left the line as it was applied none, and
    // the passes still allowed would do the same.
    if (Line() == before && run.LineReads == readsBefore) return;
    if (++w.retry > kRetryLimit) return;
  }
}

void ImportIndividual() {
  ImportState& run = Import();
  if (run.DatabaseFull) return;
  ResetPersonImport();
  PersonImportState& w = W();
  w.person.NameOrder = "1234";
  if (!AllocatePersonNumber()) return;
  CopyDefaultPlaceCodes(w.person);
  AppendXref(gedcom::RecordXref(Line()), w.person.RecordNumber);
  if (run.KsdfFile) Start(Kind::Ssn, w.ssn);
  ReadLine();
  do {
    DispatchPersonLine();
    if (!Starts("0 ")) ReadLine();
  } while (!Starts("0 ") && !AtEndOfFile());
  CloseImportNoteFile();
  WriteSupplementaryRecords();
  ReplaceImportChars(w.person);
  if (w.person.NameOrder.empty()) w.person.NameOrder = "1234";
  w.person.Deleted = 0;
  // The memory form as the disk holds it (texts cut to their widths), so
  // that the cache and the disk agree.
  if (!store::InStoredForm(w.person)) store::Unpack(store::Pack(w.person), w.person);
  store::WritePerson(w.person);
  ++run.PersonsImported;
}

}  // namespace ksged
