/*
 * Makes a reproducible genealogy database from a seed and writes its files below a directory.
 * TreeBuilder grows persons and families in memory, where the index in a vector is the record
 * number and entry 0 stands for record 0. Supplementary records, note flags and, on request,
 * deliberate damage and a shuffle are then applied to that compact form. Only after this are the
 * records packed, indexed and written, so the files and indexes show the tree as the damage left
 * it. Each step with random choices has its own number stream derived from the seed.
 */
#include "tools/database_generator.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <span>
#include <stdexcept>
#include <string_view>

#include "config/config_record.h"
#include "config/database_settings.h"
#include "config/events_file.h"
#include "platform/dos_error.h"
#include "store/family_record.h"
#include "store/file_set.h"
#include "store/flag_set.h"
#include "store/index_build.h"
#include "store/person_record.h"
#include "store/supplementary.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

// ---- Deterministic random numbers (splitmix64), the same on every host ----

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  // The state moves on by a fixed step and wraps at 64 bits, which is well defined for unsigned
  // numbers. The result is a mix of the new state alone, so the same seed gives the same sequence.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1. For n = 0 it returns 0 and takes no number from the stream.
  uint32_t Below(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(Next() % n); }
  // Both ends are included: Between(-5, 3) has nine values, and Below(9) gives 0 to 8, which
  // become -5 to 3. hi must not be less than lo.
  int Between(int lo, int hi) {
    return lo + static_cast<int>(Below(static_cast<uint32_t>(hi - lo + 1)));
  }
  // The top 53 bits scaled by 2^-53 give a value from 0 up to but not including 1. A share of 0 is
  // therefore never met and a share of 1 always is. One number is drawn either way.
  bool Chance(double p) { return static_cast<double>(Next() >> 11) * 0x1.0p-53 < p; }

 private:
  uint64_t state_;
};

// Independent streams for the family tree and for each share, so that a
// change of the supplementary share leaves the tree as it was.
constexpr uint64_t kTreeStream = 0x7265657254ull;
// The constants are combined with the seed by XOR, so the streams start from different states
// although they share one seed.
constexpr uint64_t kSupplementaryStream = 0x7370707553ull;
constexpr uint64_t kScatterStream = 0x5363617474ull;
constexpr uint64_t kNoteStream = 0x65746f4eull;

// ---- Name and place tables (code page 437) ----

constexpr std::string_view kSurnames[] = {
    "Anderson", "Baker",  "Carter",   "Dawson", "Ellis",       "Fischer",    "Garner", "Hughes",
    "Ingram",   "Jensen", "Keller",   "Larsen", "M\x81ller",   "Nolan",      "Olsen",  "Parker",
    "Quinn",    "Reyes",  "Schmidt",  "Turner", "Underwood",   "Vance",      "Walker", "Young",
    "Zimmer",   "Brooks", "Castillo", "Duval",  "Fran\x87ois", "Lef\x8Avre", "Novak",  "Weber",
};
constexpr std::string_view kMaleNames[] = {
    "John",  "William", "James",  "George", "Charles", "Thomas", "Henry",  "Joseph",
    "Frank", "Robert",  "Edward", "Samuel", "Jos\x82", "Peter",  "Walter", "Albert",
};
// The name with \x82 is split into two literals because a hex escape takes every hex digit that
// follows, and the "e" would become part of it. This table and the male one have 16 names each,
// which is the range AddPerson draws from.
constexpr std::string_view kFemaleNames[] = {
    "Mary",
    "Anna",
    "Elizabeth",
    "Margaret",
    "Sarah",
    "Emma",
    "Alice",
    "Clara",
    "Ruth",
    "Helen",
    "Martha",
    "Louise",
    "Ren\x82"
    "e",
    "Grace",
    "Edith",
    "Rose",
};
// One town number also picks the county and the state, each by the remainder for its own table.
// Town 7 thus belongs with county 3 and state 2 wherever it appears.
constexpr std::string_view kTowns[] = {
    "Springfield", "Riverton",   "Millbrook", "Ashford",   "Fairview", "Oakdale",
    "Brookside",   "Greenville", "Lakewood",  "Hillsboro", "Marston",  "Kingsley",
};
constexpr std::string_view kCounties[] = {"Clark Co.", "Greene Co.", "Union Co.", "Wayne Co."};
constexpr std::string_view kStates[] = {"Ohio", "Indiana", "Iowa", "Vermont", "Oregon"};
constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

template <size_t N>
std::string Pick(const std::string_view (&table)[N], uint32_t i) {
  // The remainder lets callers pass numbers beyond the end, as with town + 1 or surname + 1:
  // surname 31 + 1 leads back to entry 0.
  return std::string(table[i % N]);
}

// ---- The tree in a compact form; records are built from it when written ----

struct Date {
  int year = 0;  // 0: none
  int month = 1, day = 1;
  std::string Text() const {
    if (year == 0) return {};
    char buffer[16];
    // The day and year are padded, so 5 March 1702 becomes "05Mar1702", nine characters. The month
    // names can be passed as C strings because the views cover whole literals.
    std::snprintf(buffer, sizeof buffer, "%02d%s%04d", day, kMonths[(month - 1) % 12].data(), year);
    return buffer;
  }
};

struct Person {
  bool male = false;
  // Numbers into the name and town tables. middle is one higher than its table index, so that 0
  // can mean no middle name.
  uint32_t surname = 0, first = 0, middle = 0, town = 0;
  // A death year of 0 marks a person without a death date; BuildPerson then leaves out the death
  // and burial fields.
  Date birth, death;
  bool cremated = false;
  // Record numbers, with 0 for none. Founders and spouses from outside the tree keep all three at
  // 0.
  uint16_t father = 0, mother = 0, parentFamily = 0;
  uint16_t flags = 0;
  // Family numbers in order of marriage. Only the first spouseCount entries count, and the rest
  // stay 0.
  std::array<uint16_t, store::kMaxSpouses> spouseFamilies{};
  uint8_t spouseCount = 0;
  bool deleted = false;
};

struct Family {
  uint16_t husband = 0, wife = 0;
  Date marriage;
  uint32_t town = 0;
  std::string divorce;  // empty, "Y" or a date
  // Person numbers in order of birth, of which the first childCount are used.
  std::array<uint16_t, store::kMaxChildren> children{};
  uint8_t childCount = 0;
  bool hasNotes = false;
};

// The vectors start with one empty entry, so a record number can be used as an index without a
// shift. The counts leave that entry out and are also the highest number in use.
struct Tree {
  std::vector<Person> persons{1};   // [0] is record 0
  std::vector<Family> families{1};  // [0] is record 0
  uint32_t PersonCount() const { return static_cast<uint32_t>(persons.size() - 1); }
  uint32_t FamilyCount() const { return static_cast<uint32_t>(families.size() - 1); }
};

Date RandomDate(Rng& rng, int year) {
  // Days stop at 28, so any month and year make a real date and no calendar is needed.
  return Date{year, rng.Between(1, 12), rng.Between(1, 28)};
}

// Grows the tree generation by generation. queue_ holds families whose children are still to be
// made; making them leads to marriages, and these put new families at the end of the queue. When
// the queue runs dry before the target is reached, a new founding couple starts another line.
// Record numbers are 16 bits wide, so the target has to be within CheckOptions' limit.
class TreeBuilder {
 public:
  // Without a value in families, chance alone decides who marries. With one, marriages are steered
  // towards that number and the cousin share has no effect.
  TreeBuilder(uint32_t target, uint64_t seed, std::optional<uint32_t> families,
              double cousinShare = 0)
      : target_(target), families_(families), cousinShare_(cousinShare), rng_(seed ^ kTreeStream) {}

  Tree Build() {
    // Each pass adds at least one person, either a founder or a child, so the loop ends. The
    // helpers check Remaining() and do not go past the target.
    while (tree_.PersonCount() < target_) {
      if (queue_.empty()) AddFounders();
      // The family number is passed by value, which matters because AddChildren appends to queue_
      // and may move its storage.
      if (next_ < queue_.size()) AddChildren(queue_[next_++]);
      if (next_ == queue_.size()) queue_.clear(), next_ = 0;
    }
    // Runs when all persons exist, since the marriages made here add families but no persons.
    if (families_) MarryUnmarried();
    // The tree is moved out of the member, so a builder can be used for one Build only.
    return std::move(tree_);
  }

 private:
  // The subtraction is unsigned and relies on the count not exceeding the target.
  uint32_t Remaining() const { return target_ - tree_.PersonCount(); }

  // With a families target: a marriage is due while the families stay below
  // the target's share of the persons made so far.
  bool MarriageDue() const {
    const uint64_t families = tree_.FamilyCount();
    // Compares two ratios by multiplying across, without the rounding of a division. For 30
    // families among 100 persons, with 50 persons made, a marriage is due while families * 100 <
    // 1500, that is below 15. families_ must hold a value here.
    return families < *families_ && families * target_ < uint64_t{*families_} * tree_.PersonCount();
  }

  // What the tree still lacks at the end: couples of unmarried persons of
  // the same generation (close in number), never brother and sister.
  void MarryUnmarried() {
    std::vector<uint16_t> women;
    // Counting down puts the youngest record numbers first. The men are visited in the same
    // direction, which keeps partners close in number.
    for (uint32_t n = tree_.PersonCount(); n >= 1; --n)
      if (!tree_.persons[n].male && tree_.persons[n].spouseCount == 0)
        women.push_back(static_cast<uint16_t>(n));
    // Moves forward only. A woman passed over as one man's sister is not offered to the next man,
    // so the families can end up fewer than asked for; GenerateDatabase compares the count
    // afterwards.
    size_t next = 0;
    for (uint32_t n = tree_.PersonCount(); n >= 1 && tree_.FamilyCount() < *families_; --n) {
      const Person& man = tree_.persons[n];
      if (!man.male || man.spouseCount != 0) continue;
      // The man's parentFamily is tested against 0 first, because two persons without known
      // parents would otherwise count as brother and sister.
      while (next < women.size() && (tree_.persons[women[next]].spouseCount != 0 ||
                                     (man.parentFamily != 0 &&
                                      tree_.persons[women[next]].parentFamily == man.parentFamily)))
        ++next;
      if (next == women.size()) break;
      Marry(static_cast<uint16_t>(n), women[next++]);
    }
  }

  uint16_t AddPerson(bool male, uint32_t surname, int birthYear) {
    Person p;
    p.male = male;
    p.surname = surname;
    p.first = rng_.Below(16);
    // Six in ten get a middle name, stored as 1 to 16; the others get 0.
    p.middle = rng_.Chance(0.6) ? 1 + rng_.Below(16) : 0;
    p.town = rng_.Below(12);
    p.birth = RandomDate(rng_, birthYear);
    // Persons born before 1935 get a death date 1 to 90 years after the birth year. Later ones
    // have none and count as living.
    if (birthYear < 1935) {
      p.death = RandomDate(rng_, birthYear + rng_.Between(1, 90));
      p.cremated = rng_.Chance(0.1);
    }
    // Adding a person may move the vector's storage, so a Person reference taken before this call
    // must not be used after it.
    tree_.persons.push_back(p);
    return static_cast<uint16_t>(tree_.PersonCount());
  }

  uint16_t Marry(uint16_t a, uint16_t b) {
    // These references stay valid to the end, because only the family list grows here.
    Person& pa = tree_.persons[a];
    Person& pb = tree_.persons[b];
    Family f;
    // One look at a decides both roles, so the caller has to pass one man and one woman, in either
    // order.
    f.husband = pa.male ? a : b;
    f.wife = pa.male ? b : a;
    // Counted from the younger partner: births in 1700 and 1703 give a marriage from 1721 to 1733.
    f.marriage = RandomDate(rng_, std::max(pa.birth.year, pb.birth.year) + rng_.Between(18, 30));
    f.town = rng_.Below(12);
    // About 8 in 100 marriages are divorced. Half of these carry only "Y", the others a date 2 to
    // 15 years after the wedding.
    if (rng_.Chance(0.08))
      f.divorce =
          rng_.Chance(0.5) ? "Y" : RandomDate(rng_, f.marriage.year + rng_.Between(2, 15)).Text();
    tree_.families.push_back(f);
    const auto number = static_cast<uint16_t>(tree_.FamilyCount());
    // Enters the family in both partners' lists, matching the husband and wife fields set above.
    // The callers give a person two marriages at most, so the lists have to hold two.
    for (Person* p : {&pa, &pb}) p->spouseFamilies[p->spouseCount++] = number;
    return number;
  }

  void AddFounders() {
    const int year = 1650 + rng_.Between(0, 40);
    uint16_t husband = AddPerson(true, rng_.Below(32), year);
    // If the husband was the last person allowed, he stays single and no family is made.
    if (Remaining() == 0) return;
    uint16_t wife = AddPerson(false, rng_.Below(32), year + rng_.Between(-5, 3));
    queue_.push_back(Marry(husband, wife));
  }

  // Adds one to five children to a family, then marries most of them to a
  // spouse from outside the tree (a few twice).
  void AddChildren(uint16_t familyNumber) {
    // The number drawn is cut to the persons still allowed: four drawn with two left gives two
    // children.
    const int count = std::min<int>(rng_.Between(1, 5), static_cast<int>(Remaining()));
    std::vector<uint16_t> children;
    // All children are made before the first one marries. Brothers and sisters thus have
    // consecutive numbers, and their spouses cannot use up the places meant for them.
    for (int i = 0; i < count; ++i) children.push_back(AddChild(familyNumber, i));
    for (uint16_t child : children) {
      if (families_) {
        // With a families target there is no draw for marrying: a child marries up to twice, as
        // long as the families lag behind the persons.
        for (int m = 0; m < 2 && Remaining() > 0 && MarriageDue(); ++m) MarryOutside(child);
        continue;
      }
      // Three in four marry, and one in twenty of those twice, which makes 0.75 * 0.05 = 3.75 in a
      // hundred children.
      int marriages = rng_.Chance(0.75) ? (rng_.Chance(0.05) ? 2 : 1) : 0;
      for (int m = 0; m < marriages && Remaining() > 0; ++m)
        if (!MarryCousin(child)) MarryOutside(child);
      // Children left single wait here for a later child of another family. Without a cousin share
      // nobody would ever be taken from the lists, so they stay empty.
      if (cousinShare_ > 0 && tree_.persons[child].spouseCount == 0)
        unmarried_[tree_.persons[child].male].push_back(child);
    }
  }

  // With the cousin share: marries a child to the latest unmarried child of
  // the other sex from another family; false when it does not.
  bool MarryCousin(uint16_t child) {
    // With a share of 0 the function returns before drawing, so the random stream runs as if this
    // option did not exist.
    if (cousinShare_ <= 0 || !rng_.Chance(cousinShare_)) return false;
    const Person& c = tree_.persons[child];
    // The lists are indexed by sex, 0 for female and 1 for male, so !c.male picks the other one.
    std::vector<uint16_t>& partners = unmarried_[!c.male];
    const auto other = std::find_if(partners.rbegin(), partners.rend(), [&](uint16_t n) {
      return tree_.persons[n].parentFamily != c.parentFamily;
    });
    if (other == partners.rend()) return false;
    // Copied before the erase, which makes the iterator invalid.
    const uint16_t partner = *other;
    // erase needs a forward iterator. The base of a reverse iterator points one element further
    // on, so stepping once and then taking the base gives the element that was found.
    partners.erase(std::next(other).base());
    queue_.push_back(Marry(child, partner));
    return true;
  }

  // Marries a child to a new person from outside the tree.
  void MarryOutside(uint16_t child) {
    const Person& c = tree_.persons[child];
    // c is read while the arguments are worked out, before AddPerson can move the persons. It must
    // not be used after this line.
    uint16_t spouse = AddPerson(!c.male, rng_.Below(32), c.birth.year + rng_.Between(-4, 4));
    queue_.push_back(Marry(child, spouse));
  }

  uint16_t AddChild(uint16_t familyNumber, int index) {
    const Family f = tree_.families[familyNumber];
    // Births are two years apart with up to one year of shift. After a wedding in 1725 the third
    // child, index 2, comes in 1730 or 1731, later than the second in 1728 or 1729.
    const int year = f.marriage.year + 1 + 2 * index + rng_.Between(0, 1);
    uint16_t child = AddPerson(rng_.Chance(0.5), tree_.persons[f.husband].surname, year);
    // Taken only after AddPerson, which may have moved the persons.
    Person& c = tree_.persons[child];
    c.father = f.husband;
    c.mother = f.wife;
    c.parentFamily = familyNumber;
    Family& family = tree_.families[familyNumber];
    // Keeps both directions of the link together: the child names its family and the family lists
    // the child. A family is served once from the queue, so it gets five children at most.
    family.children[family.childCount++] = child;
    return child;
  }

  uint32_t target_;
  std::optional<uint32_t> families_;
  double cousinShare_;
  std::array<std::vector<uint16_t>, 2> unmarried_;  // children of the tree waiting, by sex
  Rng rng_;
  Tree tree_;
  std::vector<uint16_t> queue_;  // families waiting for their children
  // Index in queue_ of the next family to serve. It goes back to 0 together with the clearing of
  // the queue.
  size_t next_ = 0;
};

// ---- Supplementary records ----

constexpr int kKinds = store::kSupplementaryKindCount;

std::string FullName(const Person& p) {
  return Pick(p.male ? kMaleNames : kFemaleNames, p.first) + " " + Pick(kSurnames, p.surname);
}

std::string YearText(int year) {
  return std::to_string(year);
}

template <class Packed>
void AppendBytes(std::vector<uint8_t>& out, const Packed& packed) {
  out.insert(out.end(), packed.begin(), packed.end());
}

void AppendEvent(std::vector<uint8_t>& out, const Person& p, uint16_t n, uint16_t owner) {
  store::EventRecord r;
  r.RecordNumber = n, r.OwnerRecord = owner;
  // A week after the birth but not beyond the 28th, so the date stays in the same month: day 10
  // gives 17 and day 25 gives 28.
  r.EventDate = Date{p.birth.year, p.birth.month, std::min(p.birth.day + 7, 28)}.Text();
  r.EventPlace = {"St. Mary's Church", Pick(kTowns, p.town), Pick(kCounties, p.town), ""};
  r.EventNote = "Parish register";
  AppendBytes(out, store::Pack(r));
}

// Appends the record of one kind for person p (record n, owned by owner).
void AppendSupplementary(std::vector<uint8_t>& out, store::SupplementaryKind kind, const Person& p,
                         uint16_t n, uint16_t owner) {
  using K = store::SupplementaryKind;
  // Both come from the birth town, which keeps the places in a person's records consistent with
  // each other.
  const std::string town = Pick(kTowns, p.town);
  const std::string state = Pick(kStates, p.town);
  switch (kind) {
    case K::Event1:
    case K::Event2:
      return AppendEvent(out, p, n, owner);
    case K::Census: {
      store::CensusRecord r;
      r.RecordNumber = n, r.OwnerRecord = owner;
      for (int k = 0; k < 3; ++k) {
        // The three full decades after the birth: 1853 / 10 + 1 is 186, so the years are 1860,
        // 1870 and 1880. A birth in 1850 also starts with 1860.
        r.CensusYear[k] = YearText((p.birth.year / 10 + 1 + k) * 10);
        r.CensusPlace[k] = town + ", " + state;
      }
      return AppendBytes(out, store::Pack(r));
    }
    case K::Address: {
      store::AddressRecord r;
      r.RecordNumber = n, r.OwnerRecord = owner;
      // House numbers lie from 100 to 999: owner 1234 gives 100 + 334 = 434. The phone number
      // below is kept to four digits in the same way, here 2234.
      r.AddressLine = {std::to_string(100 + owner % 900) + " Main Street", town + ", " + state, ""};
      r.Phone = "555-" + std::to_string(1000 + owner % 9000);
      r.InAddressList = 1;
      r.MailTo = FullName(p);
      return AppendBytes(out, store::Pack(r));
    }
    case K::NameChange: {
      store::NameChangeRecord r;
      r.RecordNumber = n, r.OwnerRecord = owner;
      r.ChangeDate = Date{p.birth.year + 25, 6, 1}.Text();
      // The next name in the table, so it differs from the old surname. Pick wraps at the end.
      r.NewSurname = Pick(kSurnames, p.surname + 1);
      r.NewFirstName = Pick(p.male ? kMaleNames : kFemaleNames, p.first);
      r.NewNameOrder = "1234";
      r.ChangeNote = "By court order";
      return AppendBytes(out, store::Pack(r));
    }
    case K::Immigration: {
      store::ImmigrationRecord r;
      r.RecordNumber = n, r.OwnerRecord = owner;
      r.ImmigrationDate = Date{p.birth.year + 20, 4, 12}.Text();
      r.EmigratedFrom = "Hamburg, Germany";
      r.NaturalizationDate = Date{p.birth.year + 27, 9, 3}.Text();
      r.ImmigratedTo = town + ", " + state;
      return AppendBytes(out, store::Pack(r));
    }
    case K::PassengerList: {
      store::PassengerListRecord r;
      r.RecordNumber = n, r.OwnerRecord = owner;
      r.ShipName = "S.S. Atlantic";
      r.EmbarkPort = "Bremen";
      // The crossing ends on 12 April in the year the person turns 20, the same day as in the
      // Immigration record.
      r.EmbarkDate = Date{p.birth.year + 20, 3, 20}.Text();
      r.ArrivalPort = "New York";
      r.ArrivalDate = Date{p.birth.year + 20, 4, 12}.Text();
      return AppendBytes(out, store::Pack(r));
    }
    case K::Ssn: {
      store::SsnRecord r;
      r.RecordNumber = n, r.OwnerRecord = owner;
      char digits[16];
      // The largest owner, 65535, gives 65535 * 7919 = 518971665. That is below the divisor and
      // within 32 bits, so different owners get different numbers. The added hundred million makes
      // them nine digits long: owner 1 gives 100007919.
      std::snprintf(digits, sizeof digits, "%09u", 100000000u + owner * 7919u % 800000000u);
      r.SsNumber = digits;
      r.SsIssued = state;
      r.SsResided = town;
      return AppendBytes(out, store::Pack(r));
    }
    case K::Source: {
      store::SourceRecord r;
      r.RecordNumber = n, r.OwnerRecord = owner;
      r.SourceText = "Family bible of the " + Pick(kSurnames, p.surname) + " family";
      return AppendBytes(out, store::Pack(r));
    }
    case K::Misc: {
      store::MiscRecord r;
      r.RecordNumber = n, r.OwnerRecord = owner;
      r.Occupation = p.male ? "Farmer" : "Teacher";
      r.Religion = "Methodist";
      r.Hobbies = "Gardening";
      r.Membership[0] = "Grange No. " + std::to_string(owner % 50);
      r.Achievement[0] = {Date{p.birth.year + 30, 5, 5}.Text(), "", "County fair prize"};
      return AppendBytes(out, store::Pack(r));
    }
    case K::Notes: {
      store::NotesRecord r;
      r.RecordNumber = n, r.OwnerRecord = owner;
      r.NoteLine = {"Remembered as " + FullName(p) + ".", "Lived in " + town + ".", "", ""};
      return AppendBytes(out, store::Pack(r));
    }
  }
}

// The file contents of all supplementary kinds, built in memory. Record n of a kind starts at n
// times its record size.
struct SupplementaryFiles {
  std::array<std::vector<uint8_t>, kKinds> bytes;  // record 0 included
  std::array<uint32_t, kKinds> counts{};

  // Record 0 is a block of zeros. It has to come first so that the first real record lands at
  // position 1.
  SupplementaryFiles() {
    for (int k = 0; k < kKinds; ++k)
      bytes[k].assign(store::RecordSizeOf(static_cast<store::SupplementaryKind>(k)), 0);
  }
  void Append(store::SupplementaryKind kind, const Person& p, uint16_t owner) {
    const int k = static_cast<int>(kind);
    // The count is raised before use, so the new record's number equals its position in the file.
    AppendSupplementary(bytes[k], kind, p, static_cast<uint16_t>(++counts[k]), owner);
  }
};

// Chooses the persons' supplementary kinds and appends their records, in
// owner order, setting the flags.
SupplementaryFiles AddSupplementary(Tree& tree, const GeneratorOptions& options) {
  SupplementaryFiles files;
  Rng rng(options.seed ^ kSupplementaryStream);
  // Owners come in rising order, so within each kind the records are sorted by owner until
  // ScatterRecords mixes them.
  for (uint32_t owner = 1; owner <= tree.PersonCount(); ++owner) {
    Person& p = tree.persons[owner];
    if (!options.allFlags && !rng.Chance(options.supplementaryShare)) continue;
    std::array<bool, kKinds> chosen{};
    bool any = false;
    // Stores the choice for this kind and notes in any whether there was one so far. Each kind has
    // a chance of 0.4 unless all are wanted.
    for (int k = 0; k < kKinds; ++k) any |= chosen[k] = options.allFlags || rng.Chance(0.4);
    // A person selected for supplementary data gets at least one record, even when every draw
    // above failed.
    if (!any) chosen[rng.Below(kKinds)] = true;
    for (int k = 0; k < kKinds; ++k) {
      if (!chosen[k]) continue;
      const auto kind = static_cast<store::SupplementaryKind>(k);
      files.Append(kind, p, static_cast<uint16_t>(owner));
      // The flag is set together with the record. ApplyDamage later breaks this pairing on purpose
      // for single persons.
      store::SetFlag(p.flags, store::FlagBitOf(kind), true);
    }
  }
  return files;
}

// Shuffles the records of every file (record 0 stays first); each record
// takes its new position as its RecordNumber, its owner stays.
void ScatterRecords(SupplementaryFiles& files, uint64_t seed) {
  Rng rng(seed ^ kScatterStream);
  for (int k = 0; k < kKinds; ++k) {
    const size_t size = store::RecordSizeOf(static_cast<store::SupplementaryKind>(k));
    std::vector<uint8_t>& bytes = files.bytes[k];
    const uint32_t count = files.counts[k];
    // Goes from the last record down and swaps each with one at 1 to i, itself included. Position
    // 0 is never drawn, so record 0 stays.
    for (uint32_t i = count; i > 1; --i) {
      const uint32_t j = 1 + rng.Below(i);
      std::swap_ranges(bytes.begin() + static_cast<std::ptrdiff_t>(i * size),
                       bytes.begin() + static_cast<std::ptrdiff_t>((i + 1) * size),
                       bytes.begin() + static_cast<std::ptrdiff_t>(j * size));
    }
    for (uint32_t n = 1; n <= count; ++n) {
      // The record number is in the first two bytes, low byte first: 300 is written as 44 and 1.
      // It has to be rewritten after the shuffle, as each record brought its old number along.
      // Persons hold flags and no positions, so nothing else needs to follow.
      bytes[n * size] = static_cast<uint8_t>(n);
      bytes[n * size + 1] = static_cast<uint8_t>(n >> 8);
    }
  }
}

void ChooseNotes(Tree& tree, const GeneratorOptions& options) {
  // Exactly one number is drawn per person and then per family, so who gets notes depends only on
  // the seed, the share and the two counts.
  Rng rng(options.seed ^ kNoteStream);
  for (uint32_t n = 1; n <= tree.PersonCount(); ++n)
    if (rng.Chance(options.noteShare))
      store::SetFlag(tree.persons[n].flags, store::kFlagNoteFile, true);
  for (uint32_t f = 1; f <= tree.FamilyCount(); ++f)
    tree.families[f].hasNotes = rng.Chance(options.noteShare);
}

// ---- Damage ----

uint32_t FirstPersonFrom(const Tree& tree, uint32_t start, const auto& test) {
  const uint32_t count = tree.PersonCount();
  for (uint32_t i = 0; i < count; ++i) {
    // Starts at start and wraps once round all persons: with count 10 and start 8 the order is 8,
    // 9, 10, 1 and on to 7. A result of 0 means that nobody passed the test.
    uint32_t n = 1 + (start - 1 + i) % count;
    if (test(tree.persons[n])) return n;
  }
  return 0;
}

void RemoveSpouseEntry(Person& p, uint16_t family) {
  auto& f = p.spouseFamilies;
  // Closes the gap and clears what is left behind: {5, 9} without 5 becomes {9, 0} with a count of
  // 1.
  auto end = std::remove(f.begin(), f.begin() + p.spouseCount, family);
  std::fill(end, f.end(), 0);
  p.spouseCount = static_cast<uint8_t>(end - f.begin());
}

// Breaks single links and flags on purpose and returns a list of what was broken. Each step starts
// its search at another seventh of the persons, for 70 persons at 11, 21, 31 and so on, so the
// damage is spread. The steps see the changes made before them, so their order matters. A tree
// with fewer than 8 persons or 2 families is left whole and gives an empty list.
std::vector<Damage> ApplyDamage(Tree& tree, SupplementaryFiles& files) {
  std::vector<Damage> done;
  const uint32_t count = tree.PersonCount();
  if (count < 8 || tree.FamilyCount() < 2) return done;
  using store::TestFlag;
  const int source = store::kFlagSource;
  if (uint32_t n = FirstPersonFrom(tree, count / 7 + 1,
                                   [&](const Person& p) { return !TestFlag(p.flags, source); })) {
    store::SetFlag(tree.persons[n].flags, source, true);
    done.push_back({DamageKind::FlagWithoutRecord, n, source});
  }
  // The mask covers bits 1 to 11. Persons with the source flag are left out because the step above
  // has just set one without a record, and clearing that would undo the damage.
  const uint32_t withRecord = FirstPersonFrom(tree, 2 * count / 7 + 1, [](const Person& p) {
    return (p.flags & 0x0FFE) != 0 && !TestFlag(p.flags, store::kFlagSource);
  });
  if (withRecord != 0) {
    Person& p = tree.persons[withRecord];
    // Finds the lowest flag set. The loop ends because the mask test has found at least one bit in
    // this range.
    int bit = 1;
    while (!TestFlag(p.flags, bit)) ++bit;
    store::SetFlag(p.flags, bit, false);
    done.push_back({DamageKind::RecordWithoutFlag, withRecord, bit});
  } else {
    // Nobody has a record to hide, so one is added for this person and its flag is left unset.
    const uint32_t owner = 2 * count / 7 + 1;
    files.Append(store::SupplementaryKind::Misc, tree.persons[owner], static_cast<uint16_t>(owner));
    done.push_back({DamageKind::RecordWithoutFlag, owner, store::kFlagMisc});
  }
  if (uint32_t n = FirstPersonFrom(tree, 3 * count / 7 + 1, [](const Person& p) {
        return !TestFlag(p.flags, store::kFlagNoteFile);
      })) {
    // WriteNoteFiles looks this entry up in the returned list and writes no file for the person.
    store::SetFlag(tree.persons[n].flags, store::kFlagNoteFile, true);
    done.push_back({DamageKind::NoteFlagWithoutFile, n, store::kFlagNoteFile});
  }
  if (uint32_t n = FirstPersonFrom(tree, 4 * count / 7 + 1,
                                   [](const Person& p) { return p.parentFamily != 0; })) {
    // The family still lists the child, and the child keeps its father and mother; only this one
    // link is gone.
    tree.persons[n].parentFamily = 0;
    done.push_back({DamageKind::ChildWithoutParentFamily, n, 0});
  }
  for (uint32_t f = tree.FamilyCount() / 2 + 1; f <= tree.FamilyCount(); ++f) {
    if (tree.families[f].husband == 0) continue;
    // The husband loses his entry while the family still names him. The search starts in the
    // middle of the families and stops at the first one changed.
    RemoveSpouseEntry(tree.persons[tree.families[f].husband], static_cast<uint16_t>(f));
    done.push_back({DamageKind::SpouseEntryMissing, tree.families[f].husband, static_cast<int>(f)});
    break;
  }
  // A married person and a child marked deleted with every link left in place.
  if (uint32_t n = FirstPersonFrom(tree, 5 * count / 7 + 1,
                                   [](const Person& p) { return p.spouseCount != 0; })) {
    tree.persons[n].deleted = true;
    done.push_back({DamageKind::DeletedSpouse, n, tree.persons[n].spouseFamilies[0]});
  }
  // Takes a single child that still has its parent family and is not deleted yet, so neither the
  // child unlinked above nor the spouse just marked is used again.
  if (uint32_t n = FirstPersonFrom(tree, 6 * count / 7 + 1, [](const Person& p) {
        return p.parentFamily != 0 && p.spouseCount == 0 && !p.deleted;
      })) {
    tree.persons[n].deleted = true;
    done.push_back({DamageKind::DeletedChild, n, tree.persons[n].parentFamily});
  }
  // The limit keeps count + 5 inside the 16-bit record numbers.
  for (uint32_t f = 1; f <= tree.FamilyCount() && count + 5 <= kMaxGeneratedPersons; ++f) {
    Family& family = tree.families[f];
    if (family.childCount >= store::kMaxChildren) continue;
    // With 100 persons this adds a child 105, a number no person has. The damage entry holds the
    // slot before the count is raised: a family with three children gets slot 3 and then counts
    // four.
    family.children[family.childCount] = static_cast<uint16_t>(count + 5);
    done.push_back({DamageKind::ChildBeyondCount, f, family.childCount++});
    break;
  }
  return done;
}

// ---- Records ----

void SetPlaces(std::array<std::string, 4>& place, uint32_t town) {
  place = {Pick(kTowns, town), Pick(kCounties, town), Pick(kStates, town), "USA"};
}

store::PersonRecord BuildPerson(const Tree& tree, uint32_t n) {
  const Person& p = tree.persons[n];
  store::PersonRecord r;
  r.RecordNumber = static_cast<uint16_t>(n);
  r.NameOrder = "1234";
  // Record 0 carries only its number and the name order; the entry behind it in the tree describes
  // nobody.
  if (n == 0) return r;
  r.Sex = p.male ? "M" : "F";
  // Even record numbers get an ID and odd ones stay blank, so both cases occur. The date code
  // below goes in the same way to numbers ending in 3.
  if (n % 2 == 0) r.IdNumber = std::to_string(n);
  r.Surname = Pick(kSurnames, p.surname);
  r.FirstName = Pick(p.male ? kMaleNames : kFemaleNames, p.first);
  // Undoes the shift by one with which middle is stored.
  if (p.middle) r.Middle1 = Pick(p.male ? kMaleNames : kFemaleNames, p.middle - 1);
  r.BirthDate = p.birth.Text();
  if (n % 10 == 3) r.BirthDateCode = "A";
  SetPlaces(r.BirthPlace, p.town);
  if (p.death.year) {
    r.DeathDate = p.death.Text();
    // The next town in the table, so a person dies in another place than the birth town.
    SetPlaces(r.DeathPlace, p.town + 1);
    r.BurialKind = p.cremated ? "C" : "B";
    r.BurialDate = p.death.Text();
    r.BurialPlace = {"Evergreen Cemetery", Pick(kTowns, p.town + 1), "", ""};
  }
  r.FatherRecord = p.father;
  r.MotherRecord = p.mother;
  r.ParentFamily = p.parentFamily;
  r.PersonFlags = p.flags;
  // A deleted person keeps all other fields, since the damage is meant to leave the links in
  // place.
  r.Deleted = p.deleted ? 1 : 0;
  r.SpouseCount = p.spouseCount;
  for (int k = 0; k < p.spouseCount; ++k) {
    const uint16_t f = p.spouseFamilies[k];
    const Family& family = tree.families[f];
    store::SpouseEntry& e = r.Spouses[k];
    e.SpouseFamily = f;
    // The other partner of the family, whichever side person n is on.
    e.SpouseRecord = family.husband == n ? family.wife : family.husband;
    // The spouse entry has room for a shorter date than the family record, so both dates are cut
    // to its width.
    e.SpouseMarriageDate = family.marriage.Text().substr(0, store::person_width::kCompactDate);
    e.SpouseDivorceDate = family.divorce.substr(0, store::person_width::kCompactDate);
  }
  return r;
}

store::FamilyRecord BuildFamily(const Tree& tree, uint32_t n) {
  store::FamilyRecord r;
  r.RecordNumber = static_cast<uint16_t>(n);
  if (n == 0) return r;
  const Family& f = tree.families[n];
  r.HusbandRecord = f.husband;
  r.WifeRecord = f.wife;
  r.MarriageDate = f.marriage.Text();
  SetPlaces(r.MarriagePlace, f.town);
  r.DivorceDate = f.divorce;
  r.Children = f.children;
  r.ChildCount = f.childCount;
  r.FamilyHasNotes = f.hasNotes ? 1 : 0;
  return r;
}

// ---- Host files ----

void WriteHostFile(const fs::path& path, std::span<const uint8_t> bytes) {
  // An existing file is emptied first. With no bytes to write, the call still leaves an empty file
  // behind.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // The lines below rely on FailDos not returning, since there is no open file to write to.
  if (fd < 0) platform::FailDos(platform::DosErrorFromErrno(errno), path.string());
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than offered, so each round goes on from what is done. An
    // interrupted call is repeated from the same place.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Kept before close, which may change errno. A write of 0 bytes sets no error and would
      // repeat forever, so it is reported as a full disk.
      int err = n < 0 ? errno : ENOSPC;
      ::close(fd);
      platform::FailDos(platform::DosErrorFromErrno(err), path.string());
    }
    done += static_cast<size_t>(n);
  }
  // Some write errors are reported only on closing, so the result counts here too.
  if (::close(fd) != 0) platform::FailDos(platform::DosErrorFromErrno(errno), path.string());
}

void WriteHostText(const fs::path& path, const std::vector<std::string>& lines) {
  std::string text;
  // Each line ends with CR and LF, the last one included, as DOS text files have it.
  for (const std::string& line : lines) text += line + "\r\n";
  WriteHostFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void WriteZeroRecords(const fs::path& path, size_t recordSize, size_t records) {
  const std::vector<uint8_t> zeros(recordSize * records, 0);
  WriteHostFile(path, zeros);
}

// A DOS path relative to the program directory as a host path below it.
fs::path HostPathOf(const fs::path& root, std::string_view dosPath) {
  std::string relative(dosPath);
  std::replace(relative.begin(), relative.end(), '\\', '/');
  // The path must not begin with a backslash: it would become an absolute path, and the / operator
  // would then drop root.
  return root / relative;
}

void MakeDirectories(const fs::path& path) {
  std::error_code error;
  // With an error code the library does not throw its own exception, and the failure is reported
  // as a DOS error like the others. A directory that exists already is no error.
  fs::create_directories(path, error);
  if (error) platform::FailDos(platform::DosErrorFromErrno(error.value()), path.string());
}

void WriteProgramFiles(const fs::path& root, const GeneratorOptions& options, const Tree& tree) {
  config::ConfigRecord c = config::DefaultConfigRecord();
  // The configuration names the database, and the settings file below carries the same name. The
  // two have to agree.
  c.CurrentDatabase = options.databaseName;
  c.NotesInOneDirectory = options.notesInOneDirectory ? 1 : 0;
  c.UserName = "Database Generator";
  WriteHostFile(root / "CONFIG.DAT", config::PackConfig(c));

  config::DatabaseSettings s = config::NewDatabaseSettings();
  // Stored as a DOS path. GenerateDatabase turns the same constant into the host path it writes
  // to.
  s.DataPath = kGeneratedDataPath;
  s.PersonNotesPath = kGeneratedNotesPath;
  s.FamilyNotesPath = kGeneratedNotesPath;
  s.Description = options.description.empty()
                      ? "Generated database of " + std::to_string(tree.PersonCount()) + " persons"
                      : options.description;
  // Has to match the index files: GenerateDatabase passes the opposite of this option to
  // WriteDataFiles.
  s.NeedsReindex = options.needsReindex ? 1 : 0;
  // Taken from the options as they are. Persons marked deleted by the damage are not counted in.
  s.DeletedPersons = options.deletedPersons.value_or(0);
  s.DeletedFamilies = options.deletedFamilies.value_or(0);
  WriteHostFile(root / (options.databaseName + ".SET"), config::PackSettings(s));

  std::vector<std::string> events;
  for (const config::EventKind& kind : config::DefaultEventKinds())
    events.push_back(config::FormatEventLine(kind));
  WriteHostText(root / "EVENTS.DAT", events);
  WriteZeroRecords(root / "HOTKEY.DAT", 765, 2);
  WriteZeroRecords(root / "MARGINS.DAT", 100, 1);
}

// The thirteen index files: built from the records when the database is to
// be indexed, else record 0 only (the database is marked for reindexing).
void WriteIndexFiles(const fs::path& data, const std::vector<uint8_t>& persons,
                     const std::vector<uint8_t>& families, bool indexed) {
  store::IndexBuilder builder;
  if (indexed) {
    const std::span<const uint8_t> p(persons), f(families);
    // Record 0 is skipped. The data is a whole number of records, so the condition stops right
    // after the last one.
    for (size_t n = 1; n * store::kPersonRecordSize < p.size(); ++n)
      builder.AddPerson(static_cast<uint16_t>(n),
                        p.subspan(n * store::kPersonRecordSize, store::kPersonRecordSize));
    for (size_t n = 1; n * store::kFamilyRecordSize < f.size(); ++n)
      builder.AddFamily(static_cast<uint16_t>(n),
                        f.subspan(n * store::kFamilyRecordSize, store::kFamilyRecordSize));
  }
  // Runs in both cases. A builder that was given no records still delivers the contents for each
  // index.
  for (store::StoreFile index : store::kRebuiltIndexes)
    WriteHostFile(data / std::string(store::InfoOf(index).name), builder.FileBytes(index));
}

void WriteDataFiles(const fs::path& data, const Tree& tree, const SupplementaryFiles& files,
                    bool indexed) {
  std::vector<uint8_t> persons;
  persons.reserve(store::kPersonRecordSize * tree.persons.size());
  for (uint32_t n = 0; n < tree.persons.size(); ++n) {
    // Packed in the order of the record numbers, record 0 first, so a record's place in the file
    // follows from its number.
    const auto bytes = store::Pack(BuildPerson(tree, n));
    persons.insert(persons.end(), bytes.begin(), bytes.end());
  }
  WriteHostFile(data / "PERSON.DAT", persons);
  std::vector<uint8_t> families;
  families.reserve(store::kFamilyRecordSize * tree.families.size());
  for (uint32_t n = 0; n < tree.families.size(); ++n) {
    const auto bytes = store::Pack(BuildFamily(tree, n));
    families.insert(families.end(), bytes.begin(), bytes.end());
  }
  WriteHostFile(data / "FAMILY.DAT", families);
  for (int k = 0; k < kKinds; ++k)
    WriteHostFile(data / std::string(store::FileNameOf(static_cast<store::SupplementaryKind>(k))),
                  files.bytes[k]);
  // The indexes are built from the very bytes written above, so they include whatever the damage
  // changed.
  WriteIndexFiles(data, persons, families, indexed);
  WriteZeroRecords(data / "MACRO.DAT", 280, 1);
  // Creates the file with no contents.
  WriteHostFile(data / "UPDATE.HST", {});
}

// Writes note files, making each directory once.
class NoteWriter {
 public:
  NoteWriter(fs::path root, bool oneDirectory)
      : root_(std::move(root)), oneDirectory_(oneDirectory) {}
  void Write(store::NoteKind kind, uint32_t n, const std::vector<std::string>& lines) {
    const fs::path path =
        HostPathOf(root_, store::NoteFilePath(kind, n, kGeneratedNotesPath, oneDirectory_));
    // insert reports whether the directory is new to the set, so it is created before its first
    // file and not again for the files that follow.
    if (made_.insert(path.parent_path()).second) MakeDirectories(path.parent_path());
    WriteHostText(path, lines);
  }

 private:
  fs::path root_;
  bool oneDirectory_;
  std::set<fs::path> made_;
};

// Writes the note files of the persons and families chosen for them (a note
// flag set by the damage has none).
void WriteNoteFiles(const fs::path& root, const Tree& tree, const GeneratorOptions& options,
                    const std::vector<Damage>& damages, GeneratedDatabase& result) {
  // Made even when no person or family gets notes, since the settings file names this directory.
  MakeDirectories(HostPathOf(root, kGeneratedNotesPath));
  NoteWriter notes(root, options.notesInOneDirectory);
  // Stays 0 without such damage, and 0 matches no person because the loop starts at 1.
  uint32_t noFile = 0;
  for (const Damage& d : damages)
    if (d.kind == DamageKind::NoteFlagWithoutFile) noFile = d.record;
  for (uint32_t n = 1; n <= tree.PersonCount(); ++n) {
    const Person& p = tree.persons[n];
    if (!store::TestFlag(p.flags, store::kFlagNoteFile) || n == noFile) continue;
    notes.Write(store::NoteKind::Person, n,
                {"Notes on " + FullName(p), "",
                 "Born " + YearText(p.birth.year) + " in " + Pick(kTowns, p.town) + ".",
                 "Written by the database generator."});
    ++result.personNoteFiles;
  }
  for (uint32_t f = 1; f <= tree.FamilyCount(); ++f) {
    const Family& family = tree.families[f];
    if (!family.hasNotes) continue;
    notes.Write(
        store::NoteKind::Family, f,
        {"Family of " + FullName(tree.persons[family.husband]) + " and " +
             FullName(tree.persons[family.wife]),
         "Married " + YearText(family.marriage.year) + " in " + Pick(kTowns, family.town) + "."});
    ++result.familyNoteFiles;
  }
}

void CheckOptions(const GeneratorOptions& options) {
  // Record numbers are 16 bits wide, and 0 is taken by record 0.
  if (options.persons > kMaxGeneratedPersons) throw std::invalid_argument("at most 65535 persons");
  // The name becomes the base of the .SET file, and DOS allows eight characters there.
  if (options.databaseName.empty() || options.databaseName.size() > 8)
    throw std::invalid_argument("the database name has 1 to 8 characters");
  for (double share : {options.supplementaryShare, options.noteShare})
    if (!(share >= 0.0 && share <= 1.0)) throw std::invalid_argument("a share lies in 0 ... 1");
  if (options.families && *options.families > options.persons / 2)
    throw std::invalid_argument("at most one family for every two persons");
}

}  // namespace

// Runs the steps in the one order that works: tree, supplementary records and notes, then damage,
// then the shuffle, and last the files. The options and the family count are checked before
// anything is written, so a request that cannot be met leaves no files.
GeneratedDatabase GenerateDatabase(const GeneratorOptions& options, const std::string& directory) {
  CheckOptions(options);
  Tree tree =
      TreeBuilder(options.persons, options.seed, options.families, options.cousinMarriageShare)
          .Build();
  // MarryUnmarried can run out of partners who are not brother and sister, so a target within the
  // general limit may still be missed.
  if (options.families && tree.FamilyCount() != *options.families)
    throw std::invalid_argument("the tree cannot hold " + std::to_string(*options.families) +
                                " families for " + std::to_string(options.persons) + " persons");
  SupplementaryFiles files = AddSupplementary(tree, options);
  ChooseNotes(tree, options);
  GeneratedDatabase result;
  // Needs the flags and records of the two steps before. It comes ahead of the shuffle so that a
  // record it adds is mixed in with the rest; its list names owners, not positions, and stays
  // right.
  if (options.damage) result.damages = ApplyDamage(tree, files);
  if (options.scatteredRecords) ScatterRecords(files, options.seed);

  const fs::path root(directory);
  MakeDirectories(HostPathOf(root, kGeneratedDataPath));
  WriteProgramFiles(root, options, tree);
  WriteDataFiles(HostPathOf(root, kGeneratedDataPath), tree, files, !options.needsReindex);
  // Also gets the damage list, so that the flagged person without a file is left out, and counts
  // the files it writes in result.
  WriteNoteFiles(root, tree, options, result.damages, result);

  result.persons = tree.PersonCount();
  result.families = tree.FamilyCount();
  // Record 0 is not counted, but a record added by the damage is. The two counts above include
  // persons marked as deleted.
  result.supplementaryRecords = files.counts;
  return result;
}

}  // namespace tools
