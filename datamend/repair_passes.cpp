#include "datamend/repair_passes.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_state.h"
#include "datamend/link_tables.h"
#include "datamend/repair_log.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "store/file_set.h"
#include "store/record_scan.h"
#include "tui/error_report.h"

namespace datamend {
namespace {

using store::FamilyRecord;
using store::PersonRecord;
using store::StoreFile;

// Links are words, so no record above 65535 can be named by any link; the
// passes look at records 1-65535 only.
constexpr int32_t kLastAddressableRecord = 65535;
constexpr int kErrorNotFound = 2;
constexpr int kErrorPathNotFound = 3;
constexpr int kErrorReadPastEnd = 100;

// Made before the program starts (constant initialisation), so that reaching
// it, as the passes do for every link they look at, needs no first-use check.
constinit RepairState repairState;

RepairCounts& Counts() {
  return repairState.counts;
}

bool ValidFamily(uint32_t n) {
  return n >= 1 && static_cast<int32_t>(n) <= Counts().familyCount;
}
uint16_t PersonOrZero(uint16_t n) {
  return static_cast<int32_t>(n) > Counts().personCount ? 0 : n;
}
uint16_t FamilyOrZero(uint16_t n) {
  return static_cast<int32_t>(n) > Counts().familyCount ? 0 : n;
}

struct OpenFacts {
  bool personCuttable = true;
  bool familyCuttable = true;
  int openError = 0;  // of the data file that could not be opened
  StoreFile unopened = StoreFile::Person;
};

// The passes of one run, with what they keep between them.
class RepairRun {
 public:
  // Opens an existing data file for reading and writing; it is never created.
  // The count is its whole records minus record 0, at most 65535.
  bool OpenDataFile(StoreFile file, int32_t& count, bool& cuttable) {
    int error = 0;
    if (!store::OpenExistingStoreFile(file, error)) {
      facts_.openError = error;
      facts_.unopened = file;
      return false;
    }
    const auto beyondZero = static_cast<uint64_t>(store::Count(file));
    // A file with records beyond the last one a link can name is not cut:
    // the cut would drop records the passes never looked at.
    cuttable = beyondZero <= static_cast<uint64_t>(kLastAddressableRecord);
    count = static_cast<int32_t>(std::min<uint64_t>(beyondZero, kLastAddressableRecord));
    store::Count(file) = count;
    // The passes rewrite the file record after record: the writes go to it in
    // long runs.
    store::DeferStoreWrites(file);
    return true;
  }

  // The gathered writes of both files go to them; a failure ends the pass as a
  // failed write would.
  void FlushDataFiles() {
    store::FlushStoreFile(StoreFile::Person);
    store::FlushStoreFile(StoreFile::Family);
  }

  // The refusal's lines, logged and kept for the program to show again.
  void Refuse(std::vector<std::string> lines) {
    for (const std::string& line : lines) LogLine(line);
    Repair().refusal = std::move(lines);
  }

  // A file that is not there (or a data path that is not) suggests the
  // program runs from another directory; any other failure is named.
  void ReportUnableToOpen() {
    const int error = facts_.openError;
    if (error == kErrorNotFound || error == kErrorPathNotFound) {
      Refuse({"Unable to open files!", "This program must be run from the same directory that the",
              "Kinstead v1.1x program files reside in!"});
      return;
    }
    Refuse({"Unable to open files!",
            std::string(store::InfoOf(facts_.unopened).name) +
                " cannot be opened for reading and writing:",
            tui::ErrorText(error) + " (DOS error " + std::to_string(error) + ")."});
  }

  void ReportDamage(const store::DatabaseDamage& damage) {
    Refuse({"The database is damaged!", store::DescribeDamage(damage) + ".",
            "Nothing was changed.  Restore the missing file from a backup."});
  }

  // The passes change numbers only. They read the numbers of a record into
  // one of these, repair them and write them into the bytes a read and a write
  // of the record leave on disk; no text is made.
  struct PassRecords {
    PersonRecord checked;  // the person being checked or changed
    PersonRecord numbers;  // a person the family and re-check passes read
    PersonLinks links;     // its links
    FamilyRecord family;   // the family being checked
  };

  // The lines logged for every record.
  const PreparedLogLines& CheckingPersonText() {
    static const PreparedLogLines text("Checking PERSON.DAT record #");
    return text;
  }
  const PreparedLogLines& CheckingFamilyText() {
    static const PreparedLogLines text("Checking FAMILY.DAT record #");
    return text;
  }
  const PreparedLogLines& RecheckingPersonText() {
    static const PreparedLogLines text("Re-checking PERSON.DAT record #");
    return text;
  }

  // The passes after the first look at a person's links and deleted mark only.
  const PersonLinks& LinksOfPerson(uint16_t n) {
    if (links_.HasPersonLinks(n)) return links_.KeptPersonLinks(n);
    store::ReadPersonNumbers(n, records_.numbers);
    records_.links = LinksIn(records_.numbers);
    return records_.links;
  }

  bool ListsChild(const FamilyLinks& family, uint16_t person) {
    return std::find(family.children.begin(), family.children.end(), person) !=
           family.children.end();
  }

  bool NamesSpouse(const FamilyLinks& family, uint16_t person) {
    return family.husband == person || family.wife == person;
  }

  bool HasEntryFor(const PersonLinks& person, uint16_t family) {
    return std::any_of(person.spouses.begin(), person.spouses.end(),
                       [family](const PersonLinks::Spouse& s) { return s.family == family; });
  }

  // A parent beyond the persons, or the person himself, is none.
  uint16_t ParentOrZero(uint16_t person, uint16_t parent) {
    return parent == person ? 0 : PersonOrZero(parent);
  }

  void CheckParents(uint16_t i, PersonRecord& p) {
    p.FatherRecord = ParentOrZero(i, p.FatherRecord);
    p.MotherRecord = ParentOrZero(i, p.MotherRecord);
    if (!ValidFamily(p.ParentFamily)) {
      p.ParentFamily = p.FatherRecord = p.MotherRecord = 0;
      return;
    }
    const FamilyLinks& family = links_.LinksOfFamily(p.ParentFamily);
    // The parents themselves are set by the re-check pass.
    if (!ListsChild(family, i) || family.deleted != 0) p.ParentFamily = 0;
  }

  // Whether a spouse entry of person i naming `partner` (0: none) and
  // `family` stays: a live family that names the person, and the partner
  // among its spouses.
  bool KeepsSpouseEntry(uint16_t i, uint16_t partner, uint16_t family) {
    if (family == 0) return false;
    const FamilyLinks& links = links_.LinksOfFamily(family);
    if (links.deleted != 0 || !NamesSpouse(links, i)) return false;
    return partner == 0 || NamesSpouse(links, partner);
  }

  // Entries kept (each family once) move to the front in their order: their
  // numbers here (the record holds no texts), their bytes in RepairPerson.
  store::SpouseEntrySet CheckSpouses(uint16_t i, PersonRecord& p) {
    store::SpouseEntrySet kept;
    size_t count = 0;
    for (size_t k = 0; k < store::kMaxSpouses; ++k) {
      const uint16_t record = p.Spouses[k].SpouseRecord;
      const uint16_t partner = record == i ? 0 : PersonOrZero(record);
      const uint16_t family = FamilyOrZero(p.Spouses[k].SpouseFamily);
      if (!KeepsSpouseEntry(i, partner, family)) continue;
      const auto first = p.Spouses.begin();
      if (std::any_of(first, first + static_cast<long>(count),
                      [family](const store::SpouseEntry& e) { return e.SpouseFamily == family; }))
        continue;  // the family has its entry already
      store::SpouseEntry& to = p.Spouses[count++];
      to.SpouseRecord = partner;
      to.SpouseFamily = family;
      kept.set(k);
    }
    for (size_t k = count; k < store::kMaxSpouses; ++k)
      p.Spouses[k].SpouseRecord = p.Spouses[k].SpouseFamily = 0;
    p.SpouseCount = static_cast<uint8_t>(count);
    return kept;
  }

  // Repairs the numbers of person n's repacked bytes with `repair` (the spouse
  // entries it keeps move with their texts); returns whether a byte changed.
  template <class RepairFn>
  bool RepairNumbers(uint16_t n, store::PersonBytesView bytes, RepairFn& repair) {
    PersonRecord& p = records_.checked;
    store::UnpackNumbers(bytes, p);
    p.RecordNumber = n;  // written where it was read
    bool changed = false;
    if (const std::optional<store::SpouseEntrySet> kept = repair(p))
      changed = store::KeepSpouseEntries(bytes, *kept);
    changed = store::PackNumbers(p, bytes) || changed;
    links_.KeepPersonLinks(n, p);  // as written
    return changed;
  }

  // Person n read and written through the cache, with `repair` repairing it.
  template <class RepairFn>
  void RepairPerson(uint16_t n, RepairFn repair) {
    store::UpdatePersonBytes(n, [this, n, &repair](store::PersonBytesView bytes) {
      return RepairNumbers(n, bytes, repair);
    });
  }

  // A deleted person keeps the links he has: the passes take every link to
  // him away from the live records, and nothing reads his.
  std::optional<store::SpouseEntrySet> CheckPersonNumbers(uint16_t i, PersonRecord& p) {
    std::optional<store::SpouseEntrySet> kept;
    if (p.Deleted == 0) {
      CheckParents(i, p);
      kept = CheckSpouses(i, p);
    }
    CheckSupplementaryLinks(i, p.PersonFlags);
    if (p.Deleted != 0) ++Counts().deletedPersons;
    return kept;
  }

  bool CheckPerson(uint16_t i, store::PersonBytesView bytes) {
    LogNumberedLine(CheckingPersonText(), i);
    auto repair = [this, i](PersonRecord& p) { return CheckPersonNumbers(i, p); };
    return RepairNumbers(i, bytes, repair);
  }

  // Every person in turn: in the fast form in one scan of PERSON.DAT, else
  // each read and written through the cache. A person that cannot be read
  // (the file ended early) ends the pass as a failed read does, his line
  // logged as every person's is before his record is read.
  void CheckEveryPerson() {
    const auto count = static_cast<uint32_t>(Counts().personCount);
    if (!Repair().form.personScan) {
      for (uint32_t i = 1; i <= count; ++i) {
        const auto n = static_cast<uint16_t>(i);
        LogNumberedLine(CheckingPersonText(), n);
        RepairPerson(n, [this, n](PersonRecord& p) { return CheckPersonNumbers(n, p); });
      }
      return;
    }
    const uint32_t end = store::ScanRecords(
        StoreFile::Person, 1, count,
        [this](uint16_t n, std::span<uint8_t> bytes) {
          return CheckPerson(n, store::PersonBytesView(bytes.data(), store::kPersonRecordSize));
        },
        store::ScanReadFailure::EndsTheScan);
    if (end > count) return;
    LogNumberedLine(CheckingPersonText(), static_cast<uint16_t>(end));
    platform::FailDos(kErrorReadPastEnd, "PERSON.DAT record " + std::to_string(end));
  }

  // The links of a spouse a family names (none for 0), copied: the reference
  // form reads every person into the same record.
  PersonLinks SpouseLinks(uint16_t spouse) {
    return spouse == 0 ? PersonLinks{} : LinksOfPerson(spouse);
  }

  // A spouse of family i stays when he is a live person whose spouse entries
  // name the family; otherwise the family lets him go.
  uint16_t LinkedSpouse(uint16_t family, uint16_t spouse, const PersonLinks& links) {
    return spouse != 0 && links.deleted == 0 && HasEntryFor(links, family) ? spouse : 0;
  }

  // The entry of `spouse` for the family names `partner` (0: the family names
  // no other spouse); the record is written when it named another.
  void NamePartner(uint16_t spouse, const PersonLinks& links, uint16_t family, uint16_t partner) {
    if (spouse == 0) return;
    const auto namesOther = [&](uint16_t spouseRecord, uint16_t spouseFamily) {
      return spouseFamily == family && spouseRecord != partner;
    };
    if (std::none_of(links.spouses.begin(), links.spouses.end(),
                     [&](const PersonLinks::Spouse& s) { return namesOther(s.record, s.family); }))
      return;
    RepairPerson(spouse, [&](PersonRecord& changed) -> std::optional<store::SpouseEntrySet> {
      for (store::SpouseEntry& entry : changed.Spouses)
        if (namesOther(entry.SpouseRecord, entry.SpouseFamily)) entry.SpouseRecord = partner;
      return std::nullopt;
    });
  }

  // Slot k of family i holds a child of it: a live person whose parent family
  // it is, not one of its spouses, and not listed in an earlier slot.
  bool HoldsChild(uint16_t i, const FamilyRecord& f, size_t k) {
    const uint16_t child = f.Children[k];
    if (child == f.HusbandRecord || child == f.WifeRecord) return false;
    if (std::find(f.Children.begin(), f.Children.begin() + static_cast<long>(k), child) !=
        f.Children.begin() + static_cast<long>(k))
      return false;
    const PersonLinks& person = LinksOfPerson(child);
    return person.parentFamily == i && person.deleted == 0;
  }

  void CheckChildren(uint16_t i, FamilyRecord& f) {
    f.ChildCount = 0;
    for (size_t k = 0; k < f.Children.size(); ++k) {
      uint16_t& child = f.Children[k];
      child = PersonOrZero(child);
      if (child != 0 && !HoldsChild(i, f, k)) child = 0;
      if (child != 0) ++f.ChildCount;
    }
  }

  // The spouses and children of live family i; each link kept stands on both
  // sides once the re-check pass has set the children's parents.
  void CheckFamilyLinks(uint16_t i, FamilyRecord& f) {
    f.HusbandRecord = PersonOrZero(f.HusbandRecord);
    f.WifeRecord = PersonOrZero(f.WifeRecord);
    if (f.WifeRecord == f.HusbandRecord) f.WifeRecord = 0;  // nobody is his own spouse
    const PersonLinks husband = SpouseLinks(f.HusbandRecord);
    const PersonLinks wife = SpouseLinks(f.WifeRecord);
    f.HusbandRecord = LinkedSpouse(i, f.HusbandRecord, husband);
    f.WifeRecord = LinkedSpouse(i, f.WifeRecord, wife);
    NamePartner(f.HusbandRecord, husband, i, f.WifeRecord);
    NamePartner(f.WifeRecord, wife, i, f.HusbandRecord);
    CheckChildren(i, f);
  }

  // A deleted family keeps its links, as a deleted person does.
  void CheckFamily(uint16_t i) {
    LogNumberedLine(CheckingFamilyText(), i);
    store::FamilyBytes read;  // the read fills it or fails
    store::ReadRecord(StoreFile::Family, i, read);
    FamilyRecord& f = records_.family;
    store::UnpackNumbers(read, f);
    f.RecordNumber = i;
    if (f.Deleted == 0)
      CheckFamilyLinks(i, f);
    else
      ++Counts().deletedFamilies;
    store::FamilyBytes bytes = store::RepackedFamily(read);
    store::PackNumbers(f, bytes);
    // Bytes the file holds already are not written again.
    if (bytes != read) store::WriteRecord(StoreFile::Family, i, bytes);
    links_.KeepFamilyLinksOf(i, f);
  }

  // A live person's parents are those of the family that lists him as its
  // child; without one he has none.
  void RecheckPerson(uint16_t i) {
    LogNumberedLine(RecheckingPersonText(), i);
    const PersonLinks& read = LinksOfPerson(i);
    if (read.deleted != 0) return;
    const uint16_t readFamily = read.parentFamily, readFather = read.father,
                   readMother = read.mother;
    uint16_t parentFamily = 0, father = 0, mother = 0;
    if (ValidFamily(readFamily)) {
      const FamilyLinks& family = links_.LinksOfFamily(readFamily);
      if (family.deleted == 0 && ListsChild(family, i)) {
        parentFamily = readFamily;
        father = family.husband;
        mother = family.wife;
      }
    }
    if (readFamily == parentFamily && readFather == father && readMother == mother)
      return;  // as it stands
    RepairPerson(i, [&](PersonRecord& p) -> std::optional<store::SpouseEntrySet> {
      p.ParentFamily = parentFamily;
      p.FatherRecord = father;
      p.MotherRecord = mother;
      return std::nullopt;
    });
  }

  bool PersonDeleted(int32_t n) { return LinksOfPerson(static_cast<uint16_t>(n)).deleted != 0; }
  bool FamilyDeleted(int32_t n) {
    return links_.LinksOfFamily(static_cast<uint16_t>(n)).deleted != 0;
  }

  // Steps back over deleted records at the end, one deleted record less each,
  // and cuts the file after the last record kept.
  template <class IsDeleted>
  void CutFile(StoreFile file, int32_t& count, uint16_t& deleted, bool cuttable,
               IsDeleted isDeleted) {
    try {
      while (count >= 1 && isDeleted(count)) {
        --count;
        if (deleted > 0) --deleted;
      }
      if (cuttable) store::TruncateStoreFile(file, count);
    } catch (const platform::DosError&) {
      // A failed read or cut leaves the file as it is.
    }
  }

  bool OpenAndCleanRecordZero() {
    store::Store().settings.DataPath = config::Configuration().Settings.DataPath;
    store::ClearPersonCache();
    LogLine("Opening person database file: PERSON.DAT");
    if (!OpenDataFile(StoreFile::Person, Counts().personCount, facts_.personCuttable)) return false;
    LogLine("Cleaning PERSON.DAT record #0");
    try {
      store::WritePerson(PersonRecord{});
    } catch (const platform::DosError&) {
      // Not reported: the passes go on with the records as they are.
    }
    LogLine("Opening family database file: FAMILY.DAT");
    if (!OpenDataFile(StoreFile::Family, Counts().familyCount, facts_.familyCuttable)) return false;
    LogLine("Cleaning FAMILY.DAT record #0");
    try {
      store::WriteRecord(StoreFile::Family, 0, store::FamilyBytes{});
    } catch (const platform::DosError&) {
      // Not reported, as above.
    }
    return true;
  }

  void PersonPass() {
    Counts().deletedPersons = 0;
    ResetSupplementaryCheck(Repair().form.scan);
    if (Repair().form.linksInMemory) {
      links_.KeepFamilyLinks(Counts().familyCount);  // FAMILY.DAT is not written in this pass
      links_.StartPersonLinks(Counts().personCount);
    }
    try {
      CheckEveryPerson();
      FlushDataFiles();
      if (Repair().form.linksInMemory) links_.PersonLinksComplete();
    } catch (const platform::DosError&) {
      // A failed read or write ends the pass, as the end of the file would;
      // the passes after it read the persons from the files.
      links_.DropPersonLinks();
    }
    links_.DropFamilyLinks();
    FinishSupplementaryCheck();
  }

  void FamilyPass() {
    Counts().deletedFamilies = 0;
    // The families as this pass writes them, for the re-check pass.
    if (Repair().form.linksInMemory) links_.KeepFamilyLinks(Counts().familyCount);
    try {
      for (int32_t i = 1; i <= Counts().familyCount; ++i) CheckFamily(static_cast<uint16_t>(i));
      FlushDataFiles();
    } catch (const platform::DosError&) {
      // A failed read or write ends the pass, as the end of the file would;
      // the passes after it read the records from the files.
      links_.DropPersonLinks();
      links_.DropFamilyLinks();
    }
  }

  // FAMILY.DAT is not written in this pass.
  void RecheckPass() {
    try {
      for (int32_t i = 1; i <= Counts().personCount; ++i) RecheckPerson(static_cast<uint16_t>(i));
      FlushDataFiles();
    } catch (const platform::DosError&) {
      // A failed read or write ends the pass, as the end of the file would.
      links_.DropPersonLinks();
    }
    links_.DropFamilyLinks();
  }

  void CutDeletedRecords() {
    RepairCounts& c = Counts();
    CutFile(StoreFile::Person, c.personCount, c.deletedPersons, facts_.personCuttable,
            [this](int32_t n) { return PersonDeleted(n); });
    CutFile(StoreFile::Family, c.familyCount, c.deletedFamilies, facts_.familyCuttable,
            [this](int32_t n) { return FamilyDeleted(n); });
  }

 private:
  OpenFacts facts_;
  PassRecords records_;
  LinkTables links_;
};

void SaveDeletedCounts() {
  config::ConfigState& cfg = config::Configuration();
  cfg.Settings.DeletedPersons = Counts().deletedPersons;
  cfg.Settings.DeletedFamilies = Counts().deletedFamilies;
  try {
    config::WriteSettings(cfg.Config.CurrentDatabase, cfg.Settings);
  } catch (const platform::DosError&) {
    // Not reported: the repaired files stand; the main program recounts.
  }
}

}  // namespace

RepairState& Repair() {
  return repairState;
}

void ResetRepair(RepairForm form) {
  Repair() = RepairState{};
  Repair().form = form;
}

RepairOutcome RunRepairPasses() {
  const LogLineBatch batch;
  RepairRun run;
  if (auto damage = store::FindDatabaseDamage(config::Configuration().Settings.DataPath)) {
    run.ReportDamage(*damage);
    return RepairOutcome::DamagedDatabase;
  }
  if (!run.OpenAndCleanRecordZero()) {
    run.ReportUnableToOpen();
    store::CloseStoreFile(StoreFile::Person);
    store::CloseStoreFile(StoreFile::Family);
    return RepairOutcome::UnableToOpen;
  }
  run.PersonPass();
  Counts().unreadableFiles = SupplementaryCheck().unreadableFiles;
  run.FamilyPass();
  run.RecheckPass();
  run.CutDeletedRecords();
  SaveDeletedCounts();
  store::CloseStoreFile(StoreFile::Person);
  store::CloseStoreFile(StoreFile::Family);
  return RepairOutcome::Done;
}

}  // namespace datamend
