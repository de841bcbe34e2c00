// The walks of the selection exports: against walks written here step by
// step as the export is described (recursive, unguarded) on loop-free trees
// with pedigree collapse; on databases whose links form loops; on a line of
// 65,535 generations; and the records they read on a large database.
#include "ksged/relative_collection.h"

#include <cerrno>
#include <iostream>
#include <map>
#include <set>

#include "export_test_fixture.h"
#include "family_tree_fixture.h"
#include "ksged/export_selection.h"
#include "platform/file_faults.h"
#include "tools/database_generator.h"

namespace gedcom_test {
namespace {

using FamilySet = std::set<uint16_t>;

// The walks exactly as described: recursion, no memory of visited records,
// duplicates left to the sort. Only for loop-free trees. The generation
// counter is a plain int (a byte would stop a line at 256 generations).
class LiteralWalks {
 public:
  explicit LiteralWalks(const FamilyTree& tree) : persons_(tree.Persons()) {
    for (size_t f = 0; f < tree.families.size(); ++f)
      families_.push_back(tree.FamilyRecord(static_cast<uint16_t>(f)));
  }

  FamilySet Ancestors(uint16_t start) {
    Begin();
    const store::PersonRecord& s = P(start);
    Add(s.ParentFamily);
    for (int k = 0; k < s.SpouseCount; ++k) Add(s.Spouses[k].SpouseFamily);
    if (s.FatherRecord != 0) WalkUp(s.FatherRecord);
    if (s.MotherRecord != 0) WalkUp(s.MotherRecord);
    return added_;
  }

  FamilySet Descendants(uint16_t start, int limit) {
    Begin();
    limit_ = limit;
    counter_ = 0;
    Visit(start);
    return added_;
  }

  FamilySet Relatives(uint16_t start, bool half) {
    Begin();
    half_ = half;
    const store::PersonRecord& s = P(start);
    excluded_ = {s.FatherRecord, s.MotherRecord};
    Descend(start);
    if (s.ParentFamily != 0) Collateral(s.ParentFamily, start);
    if (half) {
      for (const auto& [parent, other] :
           {std::pair{s.FatherRecord, s.MotherRecord}, std::pair{s.MotherRecord, s.FatherRecord}}) {
        if (parent == 0) continue;
        const store::PersonRecord& b = P(parent);
        for (int k = 0; k < b.SpouseCount; ++k)
          if (b.Spouses[k].SpouseRecord != other && b.Spouses[k].SpouseFamily != 0)
            Add(b.Spouses[k].SpouseFamily);
      }
    }
    AncestorWalk(s.FatherRecord);
    AncestorWalk(s.MotherRecord);
    for (int k = 0; k < s.SpouseCount; ++k) {
      const uint16_t spouse = s.Spouses[k].SpouseRecord;
      if (spouse == 0) continue;
      if (F(s.Spouses[k].SpouseFamily).MarriageDateCode != "U") Add(P(spouse).ParentFamily);
    }
    return added_;
  }

  // How often a walk went up from the same ancestor more than once.
  int RepeatedAncestorWalks() const { return repeatedWalks_; }

 private:
  const store::PersonRecord& P(uint16_t n) const { return persons_[n]; }
  const store::FamilyRecord& F(uint16_t n) const { return families_[n]; }
  void Add(uint16_t f) {
    if (f != 0) added_.insert(f);
  }
  void Begin() {
    added_.clear();
    walkedUp_.clear();
  }
  bool Excluded(uint16_t n) const { return n == excluded_.first || n == excluded_.second; }

  void WalkUp(uint16_t a) {
    if (!walkedUp_.insert(a).second) ++repeatedWalks_;
    Add(P(a).ParentFamily);
    if (P(a).FatherRecord != 0) WalkUp(P(a).FatherRecord);
    if (P(a).MotherRecord != 0) WalkUp(P(a).MotherRecord);
  }

  void Visit(uint16_t p) {
    ++counter_;
    Add(P(p).ParentFamily);
    if (counter_ == limit_ || P(p).SpouseCount == 0) return;
    for (const store::SpouseEntry& slot : P(p).Spouses) {
      const uint16_t f = slot.SpouseFamily;
      if (f == 0) continue;
      const uint16_t partner = F(f).HusbandRecord == p ? F(f).WifeRecord : F(f).HusbandRecord;
      if (partner != 0) Add(P(partner).ParentFamily);
      for (const uint16_t child : F(f).Children) {
        if (child == 0) continue;
        Visit(child);
        --counter_;
      }
    }
  }

  void Descend(uint16_t p) {
    Add(P(p).ParentFamily);
    for (int k = 0; k < P(p).SpouseCount; ++k) {
      const uint16_t f = P(p).Spouses[k].SpouseFamily;
      if (f == 0) continue;
      Add(f);
      for (const uint16_t child : F(f).Children)
        if (child != 0) Descend(child);
    }
  }

  void Collateral(uint16_t f, uint16_t except) {
    for (const uint16_t child : F(f).Children)
      if (child != 0 && child != except) RelativeDescent(child, f);
  }

  void RelativeDescent(uint16_t c, uint16_t link) {
    if (Excluded(c)) return;
    Add(P(c).ParentFamily);
    Add(link);
    for (int k = 0; k < P(c).SpouseCount; ++k) {
      const uint16_t h = P(c).Spouses[k].SpouseFamily;
      if (h == 0) continue;
      for (const uint16_t child : F(h).Children)
        if (child != 0) RelativeDescent(child, 0);
    }
  }

  void AncestorWalk(uint16_t a) {
    if (a == 0) return;  // adds family 0, which the sort drops
    if (!walkedUp_.insert(a).second) ++repeatedWalks_;
    Add(P(a).ParentFamily);
    if (P(a).ParentFamily != 0) Collateral(P(a).ParentFamily, a);
    const uint16_t father = P(a).FatherRecord;
    const uint16_t mother = P(a).MotherRecord;
    if (father != 0) {
      if (half_) StepFamily(father, mother);
      AncestorWalk(father);
    }
    if (mother != 0) {
      if (half_) StepFamily(mother, father);
      AncestorWalk(mother);
    }
  }

  void StepFamily(uint16_t b, uint16_t partner) {
    for (int k = 0; k < P(b).SpouseCount; ++k)
      if (P(b).Spouses[k].SpouseRecord != partner)
        StepParent(P(b).Spouses[k].SpouseRecord, P(b).Spouses[k].SpouseFamily);
  }

  void StepParent(uint16_t s, uint16_t h) {
    if (Excluded(s)) return;
    Add(P(s).ParentFamily);
    Add(h);
    for (const uint16_t child : F(h).Children)
      if (child != 0 && !Excluded(child)) Add(P(child).ParentFamily);
  }

  std::vector<store::PersonRecord> persons_;
  std::vector<store::FamilyRecord> families_;
  FamilySet added_;
  std::set<uint16_t> walkedUp_;
  int repeatedWalks_ = 0;
  int limit_ = 0;
  int counter_ = 0;
  bool half_ = true;
  std::pair<uint16_t, uint16_t> excluded_;
};

class RelativeCollectionTest : public GedcomDirTest {
 protected:
  // The same walks through the export's code, on the database.
  static FamilySet Guarded(const std::function<void(const ksged::FamilySink&)>& walk) {
    FamilySet families;
    walk([&families](uint16_t f) {
      EXPECT_NE(f, 0);
      families.insert(f);
    });
    return families;
  }
  static FamilySet GuardedAncestors(uint16_t start) {
    return Guarded([&](const auto& add) { ksged::CollectAncestorFamilies({}, start, add); });
  }
  static FamilySet GuardedDescendants(uint16_t start, int limit) {
    return Guarded(
        [&](const auto& add) { ksged::CollectDescendantFamilies({}, start, limit, add); });
  }
  static FamilySet GuardedRelatives(uint16_t start, bool half) {
    return Guarded([&](const auto& add) { ksged::CollectRelativeFamilies({}, start, half, add); });
  }

  // A fresh database holding `tree`.
  void WriteTree(const FamilyTree& tree) {
    store::CloseDatabase();
    std::filesystem::remove_all(Path("DATA"));
    std::filesystem::create_directory(Path("DATA"));
    OpenScratchDatabase();
    tree.Write();
  }
};

TEST_F(RelativeCollectionTest, GuardedWalksCollectWhatTheLiteralWalksCollect) {
  int repeatedWalks = 0;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    const FamilyTree tree = RandomCollapsedTree(seed, 6, 3);
    WriteTree(tree);
    LiteralWalks literal(tree);
    for (uint16_t start = 1; start <= tree.personCount; ++start) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", start person " + std::to_string(start));
      EXPECT_EQ(GuardedAncestors(start), literal.Ancestors(start));
      for (const int limit : {0, 1, 2, 3})
        EXPECT_EQ(GuardedDescendants(start, limit), literal.Descendants(start, limit))
            << "limit " << limit;
      for (const bool half : {true, false})
        EXPECT_EQ(GuardedRelatives(start, half), literal.Relatives(start, half))
            << (half ? "with" : "without") << " half-relatives";
    }
    repeatedWalks += literal.RepeatedAncestorWalks();
  }
  // The trees did reach ancestors along several paths.
  EXPECT_GT(repeatedWalks, 100);
}

// Links that form loops: a person his own grandfather, his own child, a
// husband who is his wife's child, a marriage chain that comes back to its
// start. Every walk ends, and still collects the families it reaches.
TEST_F(RelativeCollectionTest, WalksEndOnLoops) {
  struct Case {
    const char* name;
    FamilyTree tree;
    FamilySet reached;  // the families every walk from person 1 reaches
  };
  std::vector<Case> cases;
  {
    FamilyTree t;  // 1 and 2 have 3, who with 4 has 1
    t.personCount = 4;
    t.Add({1, 2, {3}, ""});
    t.Add({3, 4, {1}, ""});
    cases.push_back({"own grandparent", t, {1, 2}});
  }
  {
    FamilyTree t;  // 1 is a child of his own marriage
    t.personCount = 2;
    t.Add({1, 2, {1}, ""});
    cases.push_back({"own child", t, {1}});
  }
  {
    FamilyTree t;  // 2 is the wife and the child of family 1
    t.personCount = 3;
    t.Add({1, 2, {2, 3}, ""});
    cases.push_back({"wife and child", t, {1}});
  }
  {
    FamilyTree t;  // each generation's child marries back into the first
    t.personCount = 4;
    t.Add({1, 2, {3}, ""});
    t.Add({3, 4, {2}, ""});
    t.Add({4, 1, {}, ""});
    cases.push_back({"marriage chain", t, {1}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTree(c.tree);
    for (const FamilySet& got : {GuardedAncestors(1), GuardedDescendants(1, 0),
                                 GuardedRelatives(1, true), GuardedRelatives(1, false)})
      for (const uint16_t f : c.reached) EXPECT_TRUE(got.contains(f)) << "family " << f;
  }
}

// A line of 65,535 generations, each person the only child of the one
// before (family k: husband k, child k + 1): no walk overflows the stack,
// and the descendants walk goes on past 256 generations.
TEST_F(RelativeCollectionTest, LineOf65535Generations) {
  FamilyTree line;
  line.personCount = 65535;
  for (uint16_t k = 1; k < 65535; ++k) line.Add({k, 0, {static_cast<uint16_t>(k + 1)}, ""});
  line.Write();
  using ksged::PersonExportMode;
  struct Case {
    ksged::PersonSelection request;
    size_t persons;
    size_t families;
  };
  const Case cases[] = {
      {{PersonExportMode::Ancestors, 65535}, 65535, 65534},
      {{PersonExportMode::Descendants, 1, 0}, 65535, 65534},
      {{PersonExportMode::Descendants, 1, 99}, 99, 98},
      {{PersonExportMode::Relatives, 32768}, 65535, 65534},
  };
  for (const Case& c : cases) {
    const ksged::ExportSelection selection = ksged::SelectPersonRecords(c.request);
    EXPECT_EQ(selection.persons.size(), c.persons);
    EXPECT_EQ(selection.families.size(), c.families);
    EXPECT_TRUE(std::is_sorted(selection.persons.begin(), selection.persons.end()));
    EXPECT_EQ(selection.persons.front(), 1);
  }
}

// On a large database with many marriages of cousins (so that ancestors are
// reached along very many paths), the relatives export of a person in the
// middle reads each record a few times, not once per path.
TEST_F(RelativeCollectionTest, RelativesExportReadsAFewTimesWhatItExports) {
  store::CloseDatabase();
  tools::GeneratorOptions options;
  options.persons = 65535;
  options.seed = 3;
  options.cousinMarriageShare = 0.6;
  options.supplementaryShare = 0;
  options.noteShare = 0;
  tools::GenerateDatabase(options, Path("").string());
  store::StoreSettings s;
  s.DataPath = tools::kGeneratedDataPath;
  s.PersonNotesPath = s.FamilyNotesPath = tools::kGeneratedNotesPath;
  store::Store().recordCache.reset();  // every record read reaches the file
  store::OpenDatabase(s);
  ASSERT_FALSE(store::Store().recordCache.has_value());

  std::map<std::string, int> reads;
  platform::FileFaultScope count([&reads](const platform::FileCall& call) {
    if (call.kind == platform::FileCallKind::Read) {
      const auto slash = call.hostPath.find_last_of('/');
      ++reads[call.hostPath.substr(slash + 1)];
    }
    return 0;
  });
  // A person in the middle born in the tree (not one married into it).
  uint16_t start = 32768;
  while (store::ReadPerson(start).FatherRecord == 0) ++start;
  int generations = 1;  // of the start person's line of fathers
  for (uint16_t p = start; store::ReadPerson(p).FatherRecord != 0; ++generations)
    p = store::ReadPerson(p).FatherRecord;
  EXPECT_GE(generations, 10);
  ksged::ResetExportCounters();
  ksged::GedcomExport().showProgress = false;
  ksged::CreateExportFile("OUT.GED");
  ksged::WritePersonSelection({ksged::PersonExportMode::Relatives, start});
  ksged::CloseExportFile();
  const int persons = ksged::GedcomExport().PersonsExported;
  const int families = ksged::GedcomExport().FamiliesExported;
  // Most of the database is related to the person.
  EXPECT_GT(persons, 30000);
  EXPECT_LE(reads["PERSON.DAT"], 4 * persons);
  EXPECT_LE(reads["FAMILY.DAT"], 7 * families);
  EXPECT_GT(reads["PERSON.DAT"], persons);  // the counter did count
  std::cout << "start person " << start << " of generation " << generations << ": " << persons
            << " persons, " << families << " families exported; reads: " << reads["PERSON.DAT"]
            << " of PERSON.DAT, " << reads["FAMILY.DAT"] << " of FAMILY.DAT\n";
}

}  // namespace
}  // namespace gedcom_test
