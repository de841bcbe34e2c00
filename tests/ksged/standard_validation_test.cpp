// The standard export read by a validator of our own: every line's level,
// tag and place among its parents allowed by GEDCOM 5.5.1 (the table of tag
// paths below, taken from the 5.5.1 grammar of the lineage-linked form), no
// line longer than 255 characters, valid UTF-8, no lone "@" in a text, every
// pointer naming a record of the kind its tag wants, and every link between
// a person and a family written on both sides.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ksged/export_selection.h"
#include "tests/ksged/standard_file_fixture.h"
#include "text/cp437.h"

namespace {

using standard_test::Lines;

// ---- The 5.5.1 tag paths ----

const std::vector<std::string> kNoteLines = {"CONT", "CONC"};
// All of these stand directly below ADDR, so AddAddress hangs them one level under the path it is
// given. CONC is not among them: an address line may go on with CONT, but a CONC below ADDR is
// reported.
const std::vector<std::string> kAddress = {"CONT", "ADR1", "ADR2", "ADR3",
                                           "CITY", "STAE", "POST", "CTRY"};
// EVENT_DETAIL (with the individual's AGE).
const std::vector<std::string> kEventDetail = {"TYPE", "DATE", "PLAC", "ADDR", "PHON", "EMAIL",
                                               "FAX",  "WWW",  "AGNC", "RELI", "CAUS", "RESN",
                                               "NOTE", "SOUR", "OBJE", "AGE"};
// Events and attributes share one list because AddEvent gives both the same lines below them:
// INDI.OCCU.DATE is as good as INDI.BIRT.DATE. The few extra lines that belong to single events,
// such as INDI.BIRT.FAMC, are added by hand in AllowedPaths.
const std::vector<std::string> kIndividualEvents = {
    "BIRT", "CHR",  "DEAT", "BURI", "CREM", "ADOP", "BAPM", "BARM", "BASM", "BLES",
    "CHRA", "CONF", "FCOM", "ORDN", "NATU", "EMIG", "IMMI", "CENS", "PROB", "WILL",
    "GRAD", "RETI", "EVEN", "CAST", "DSCR", "EDUC", "IDNO", "NATI", "NCHI", "NMR",
    "OCCU", "PROP", "RELI", "RESI", "SSN",  "TITL", "FACT"};
// Kept apart from the events because they take tags of their own (TEMP, STAT) and not the whole
// event detail.
const std::vector<std::string> kLdsOrdinances = {"BAPL", "CONL", "ENDL"};
// CENS, RESI and EVEN stand in the individual's list too; the "INDI." or "FAM." put before the tag
// keeps the two apart in the table.
const std::vector<std::string> kFamilyEvents = {"ANUL", "CENS", "DIV",  "DIVF", "ENGA", "MARB",
                                                "MARC", "MARR", "MARL", "MARS", "RESI", "EVEN"};

// Takes the full path of the text line, not just its tag, and allows the line itself with its
// continuation lines. It serves other long texts as well: AllowedPaths calls it for SOUR.TITL.
void AddNote(std::set<std::string>& paths, const std::string& note) {
  paths.insert(note);
  for (const std::string& tag : kNoteLines) paths.insert(note + "." + tag);
}

void AddAddress(std::set<std::string>& paths, const std::string& addr) {
  paths.insert(addr);
  for (const std::string& tag : kAddress) paths.insert(addr + "." + tag);
}

// ADDR and NOTE are already entered with the event detail; the two calls after the loop enter them
// once more, which a set ignores, and add what may stand below them.
void AddEvent(std::set<std::string>& paths, const std::string& event) {
  paths.insert(event);
  for (const std::string& tag : kEventDetail) paths.insert(event + "." + tag);
  AddAddress(paths, event + ".ADDR");
  AddNote(paths, event + ".NOTE");
  paths.insert(event + ".SOUR");
}

// Builds the table of full paths, the tags from level 0 down joined by dots. Validate looks a path
// up as a whole, so an allowed parent does not allow a child: each new line of the export needs
// its own entry here. The level 0 tags are HEAD, SUBM, SOUR, INDI, FAM and TRLR; a record of
// another kind, such as a NOTE at level 0, is reported.
std::set<std::string> AllowedPaths() {
  std::set<std::string> p;
  for (const char* path :
       {"HEAD",      "HEAD.SOUR", "HEAD.SOUR.VERS", "HEAD.SOUR.NAME", "HEAD.SOUR.CORP",
        "HEAD.DEST", "HEAD.DATE", "HEAD.DATE.TIME", "HEAD.SUBM",      "HEAD.SUBN",
        "HEAD.FILE", "HEAD.COPR", "HEAD.GEDC",      "HEAD.GEDC.VERS", "HEAD.GEDC.FORM",
        "HEAD.CHAR", "HEAD.LANG", "HEAD.PLAC",      "HEAD.PLAC.FORM", "TRLR"})
    p.insert(path);
  AddNote(p, "HEAD.NOTE");
  for (const char* path :
       {"SUBM", "SUBM.NAME", "SUBM.PHON", "SUBM.EMAIL", "SUBM.LANG", "SUBM.RFN", "SUBM.RIN"})
    p.insert(path);
  AddAddress(p, "SUBM.ADDR");
  AddNote(p, "SUBM.NOTE");
  for (const char* path :
       {"SOUR", "SOUR.AUTH", "SOUR.ABBR", "SOUR.PUBL", "SOUR.TEXT", "SOUR.REFN", "SOUR.RIN"})
    p.insert(path);
  AddNote(p, "SOUR.TITL");
  AddNote(p, "SOUR.NOTE");
  for (const char* path :
       {"INDI",           "INDI.NAME",      "INDI.NAME.TYPE",     "INDI.NAME.NPFX",
        "INDI.NAME.GIVN", "INDI.NAME.NICK", "INDI.NAME.SPFX",     "INDI.NAME.SURN",
        "INDI.NAME.NSFX", "INDI.NAME.SOUR", "INDI.SEX",           "INDI.REFN",
        "INDI.RIN",       "INDI.RFN",       "INDI.AFN",           "INDI.SOUR",
        "INDI.FAMC",      "INDI.FAMC.PEDI", "INDI.FAMC.STAT",     "INDI.FAMS",
        "INDI.SUBM",      "INDI.ALIA",      "INDI.ASSO",          "INDI.BIRT.FAMC",
        "INDI.CHR.FAMC",  "INDI.ADOP.FAMC", "INDI.ADOP.FAMC.ADOP"})
    p.insert(path);
  AddNote(p, "INDI.NAME.NOTE");
  AddNote(p, "INDI.NOTE");
  AddNote(p, "INDI.FAMC.NOTE");
  AddNote(p, "INDI.FAMS.NOTE");
  for (const std::string& event : kIndividualEvents) AddEvent(p, "INDI." + event);
  // The empty string in the tag list enters the ordinance line itself, for example INDI.BAPL, next
  // to INDI.BAPL.DATE and the rest.
  for (const std::string& ordinance : kLdsOrdinances)
    for (const char* tag : {"", ".DATE", ".TEMP", ".PLAC", ".STAT", ".SOUR"})
      p.insert("INDI." + ordinance + tag);
  for (const std::string& ordinance : kLdsOrdinances) AddNote(p, "INDI." + ordinance + ".NOTE");
  for (const char* path : {"FAM", "FAM.HUSB", "FAM.WIFE", "FAM.CHIL", "FAM.NCHI", "FAM.SUBM",
                           "FAM.REFN", "FAM.RIN", "FAM.SOUR"})
    p.insert(path);
  AddNote(p, "FAM.NOTE");
  for (const std::string& event : kFamilyEvents) {
    AddEvent(p, "FAM." + event);
    // Below a family event HUSB and WIFE only carry an AGE. They are not pointers there:
    // kPointerTargets holds FAM.HUSB but not FAM.MARR.HUSB, so a pointer at the longer path is
    // reported.
    for (const char* spouse : {".HUSB", ".WIFE"}) {
      p.insert("FAM." + event + spouse);
      p.insert("FAM." + event + spouse + ".AGE");
    }
  }
  return p;
}

// Tags whose value is a pointer, with the record it must name, by path.
const std::map<std::string, std::string> kPointerTargets = {
    {"HEAD.SUBM", "SUBM"}, {"INDI.FAMC", "FAM"}, {"INDI.FAMS", "FAM"}, {"INDI.SOUR", "SOUR"},
    {"FAM.HUSB", "INDI"},  {"FAM.WIFE", "INDI"}, {"FAM.CHIL", "INDI"}};

// Attributes and descriptions that need a value.
const std::set<std::string> kValueNeeded = {"INDI.NAME", "INDI.SEX",  "INDI.OCCU", "INDI.EDUC",
                                            "INDI.RELI", "INDI.SSN",  "INDI.TITL", "INDI.REFN",
                                            "SOUR.TITL", "SUBM.NAME", "HEAD.SOUR", "HEAD.CHAR"};

// ---- Reading the lines ----

struct GedcomLine {
  int level = -1;
  // Kept with both "@", as in "@I1@", so that it compares directly with the value of a pointer
  // line.
  std::string xref;
  std::string tag;
  std::string value;
};

// The first "@" or blank after the opening "@" must be the last character. "@I12@" has 5
// characters and the search from 1 stops at 4, so it is a pointer; "@I 1@" stops at 2 and is not.
// The size test keeps out "@" and "@@".
bool IsPointer(const std::string& value) {
  return value.size() > 2 && value.front() == '@' && value.back() == '@' &&
         value.find_first_of("@ ", 1) == value.size() - 1;
}

// Checks one line's form and returns it split, or adds its problem.
std::optional<GedcomLine> Split(const std::string& line, std::vector<std::string>& problems) {
  // The limit counts characters, not bytes: 200 accented letters of two bytes each pass. The
  // decoder moves "at" on by itself, so the loop header only counts.
  size_t characters = 0;
  for (size_t at = 0; at < line.size(); ++characters) {
    const size_t before = at;
    const char32_t ch = text::DecodeUtf8(line, at);
    // No valid UTF-8 character is a single byte of 0x80 or more, so a step of one byte from such a
    // byte means a broken sequence. The test for values below 0x20 also reports control
    // characters, tabs included.
    const bool single = at == before + 1;
    if ((single && static_cast<uint8_t>(line[before]) >= 0x80) || ch < 0x20)
      problems.push_back("not UTF-8 text: " + line);
  }
  if (characters > 255) problems.push_back("longer than 255 characters: " + line.substr(0, 40));
  GedcomLine g;
  std::istringstream in(line);
  std::string word;
  in >> word;
  // The form is checked before std::stoi sees the word: digits only and at most two of them, so
  // the conversion can neither fail nor overflow. An empty line gives an empty word and ends here
  // too.
  if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos ||
      word.size() > 2) {
    problems.push_back("no level: " + line);
    return std::nullopt;
  }
  g.level = std::stoi(word);
  // "rest" is where the unread part starts, after the level and one blank. In "0 @I1@ INDI" it is
  // 2; the closing "@" is found at 5, the identifier is the 4 characters from 2, and "rest" moves
  // to 7, the start of the tag.
  size_t rest = word.size() + 1;
  if (line.size() > rest && line[rest] == '@') {
    const size_t end = line.find("@ ", rest + 1);
    if (end == std::string::npos) {
      problems.push_back("bad identifier: " + line);
      return std::nullopt;
    }
    g.xref = line.substr(rest, end + 1 - rest);
    rest = end + 2;
  }
  // The value is everything after the blank that ends the tag, further blanks included. The
  // position is kept because a line without a value and a line ending in a blank both give an
  // empty value, and only the second is a problem.
  const size_t blank = line.find(' ', rest);
  g.tag = line.substr(rest, blank == std::string::npos ? std::string::npos : blank - rest);
  if (blank != std::string::npos) g.value = line.substr(blank + 1);
  // An underscore is allowed in the form of a tag, but the path table holds no such tag, so a
  // program's own tag passes here and is reported by Validate.
  if (g.tag.empty() ||
      g.tag.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789") != std::string::npos)
    problems.push_back("bad tag: " + line);
  if (blank != std::string::npos && g.value.empty()) problems.push_back("blank at end: " + line);
  if (!IsPointer(g.value)) {
    // Takes out the doubled signs and looks for what is left: "a@@b" becomes "ab" and is fine,
    // "a@@@b" becomes "a@b" and is reported. The search goes on from the same position because
    // erasing moves the rest of the text there.
    std::string unescaped = g.value;
    for (size_t at = unescaped.find("@@"); at != std::string::npos; at = unescaped.find("@@", at))
      unescaped.erase(at, 2);
    if (unescaped.find('@') != std::string::npos) problems.push_back("lone @: " + line);
  }
  // A line with a bad tag or text is still returned, so that its path and links are checked as
  // well; only a missing level or an unclosed identifier gives nothing.
  return g;
}

struct Validation {
  std::vector<std::string> problems;
  std::map<std::string, std::string> records;  // xref -> record tag
  std::map<std::string, int> paths;            // every path seen, and how often
  // The person's part carries the kind of link, as in "@I7@.FAMS", so that being a spouse in a
  // family is not taken for being its child. Both sets use the same form, and the tests compare
  // them as a whole.
  std::set<std::pair<std::string, std::string>> personSide, familySide;  // (person, family)
};

// Goes through the lines once, keeping the tags of the current line's parents, and gathers
// problems instead of stopping at the first. Pointers wait until the end, since a record may be
// named before it appears.
Validation Validate(const Lines& lines) {
  static const std::set<std::string> allowed = AllowedPaths();
  Validation v;
  std::vector<std::string> stack;  // tags of the line and its parents
  std::vector<std::tuple<std::string, std::string, std::string>> pointers;  // path, value, line
  std::string record;
  for (const std::string& line : lines) {
    const auto g = Split(line, v.problems);
    if (!g) continue;
    // A line may go at most one level deeper than the last accepted one: after a level 1 line the
    // stack holds 2 tags, so level 2 passes and level 3 does not. A refused line leaves the stack
    // alone, and the next is judged against the same parents.
    if (g->level > static_cast<int>(stack.size())) {
      v.problems.push_back("level jumps: " + line);
      continue;
    }
    // Cuts the stack back to the parents of this line. With INDI, BIRT, DATE on it, a "1 DEAT"
    // keeps INDI and gives INDI.DEAT. The check above means this never adds empty tags.
    stack.resize(static_cast<size_t>(g->level));
    stack.push_back(g->tag);
    std::string path;
    for (const std::string& tag : stack) path += (path.empty() ? "" : ".") + tag;
    ++v.paths[path];
    if (!allowed.contains(path)) v.problems.push_back("not allowed in 5.5.1: " + path);
    if (g->level == 0) {
      record = g->xref;
      const bool needsXref = g->tag != "HEAD" && g->tag != "TRLR";
      // Reports both cases: a record without an identifier, and a HEAD or TRLR with one.
      if (needsXref != !g->xref.empty()) v.problems.push_back("identifier: " + line);
      // A second record with the same identifier does not replace the first, so pointers are
      // checked against the kind of the first.
      if (!g->xref.empty() && !v.records.emplace(g->xref, g->tag).second)
        v.problems.push_back("identifier used twice: " + line);
    } else if (!g->xref.empty()) {
      v.problems.push_back("identifier below level 0: " + line);
    }
    if (kValueNeeded.contains(path) && g->value.empty()) v.problems.push_back("no value: " + line);
    if (kPointerTargets.contains(path)) {
      if (!IsPointer(g->value)) v.problems.push_back("not a pointer: " + line);
      pointers.emplace_back(path, g->value, line);
    } else if (IsPointer(g->value)) {
      v.problems.push_back("pointer where none belongs: " + line);
    }
    // In record "@I7@" the line "1 FAMS @F3@" gives the pair "@I7@.FAMS", "@F3@": substr(4) drops
    // "INDI" from the path. The line "1 HUSB @I7@" in family "@F3@" gives the same pair on the
    // family's side, and CHIL answers FAMC in the same way.
    if (path == "INDI.FAMS" || path == "INDI.FAMC")
      v.personSide.emplace(record + path.substr(4), g->value);
    if (path == "FAM.HUSB" || path == "FAM.WIFE") v.familySide.emplace(g->value + ".FAMS", record);
    if (path == "FAM.CHIL") v.familySide.emplace(g->value + ".FAMC", record);
  }
  for (const auto& [path, value, line] : pointers) {
    const auto target = v.records.find(value);
    if (target == v.records.end())
      v.problems.push_back("points to no record: " + line);
    else if (target->second != kPointerTargets.at(path))
      v.problems.push_back("points to a " + target->second + ": " + line);
  }
  // The test for an empty file must come first, as front() and back() need at least one line.
  if (lines.empty() || lines.front() != "0 HEAD" || lines.back() != "0 TRLR")
    v.problems.push_back("HEAD first and TRLR last");
  return v;
}

// Shows the first 30 problems but counts them all, so 45 problems print 30 lines and "45
// problems".
std::string Join(const std::vector<std::string>& problems) {
  std::string text;
  for (size_t k = 0; k < problems.size() && k < 30; ++k) text += problems[k] + "\n";
  return text + std::to_string(problems.size()) + " problems";
}

class StandardValidation : public standard_test::StandardFileTest {};

// A database with every supplementary record, note files and broken links
// (a deleted spouse and child with their links left, a child slot beyond
// the persons, flags without records).
TEST_F(StandardValidation, EveryLineIsAllowedWhereItStandsAndEveryPointerNamesARecord) {
  tools::GeneratorOptions options;
  options.persons = 400;
  options.allFlags = true;
  options.noteShare = 0.5;
  options.damage = true;
  const tools::GeneratedDatabase generated = Generate(options);
  // Without any damage made, the checks below would say nothing about broken links.
  ASSERT_FALSE(generated.damages.empty());
  ExportStandard("STD.GED");
  const Lines lines = ReadLines(source_ / "STD.GED");
  const Validation v = Validate(lines);
  EXPECT_TRUE(v.problems.empty()) << Join(v.problems);
  EXPECT_EQ(v.personSide, v.familySide) << "links written on one side only";
  // The header says what the file is.
  for (const char* line :
       {"1 CHAR UTF-8", "2 VERS 5.5.1", "2 FORM LINEAGE-LINKED", "1 SUBM @SUBM1@", "1 SOUR KSGED"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  // The file holds what the validation is about: the product's own lines
  // are gone, every kind of record and the structures of each field are there.
  for (const std::string& line : lines) EXPECT_EQ(line.find("KINSTEAD"), std::string::npos);
  // An almost empty file would pass the validation, so each of these paths must have been seen at
  // least once.
  for (const char* path : {"INDI.NAME.GIVN",
                           "INDI.NAME.TYPE",
                           "INDI.BIRT.DATE",
                           "INDI.BAPM.PLAC",
                           "INDI.CHR.NOTE",
                           "INDI.CENS.DATE",
                           "INDI.RESI.ADDR.CONT",
                           "INDI.RESI.PHON",
                           "INDI.IMMI.TYPE",
                           "INDI.EMIG.PLAC",
                           "INDI.NATU.DATE",
                           "INDI.SSN",
                           "INDI.OCCU",
                           "INDI.EVEN.TYPE",
                           "INDI.SOUR",
                           "INDI.NOTE.CONT",
                           "INDI.NOTE.CONC",
                           "INDI.FAMC",
                           "INDI.FAMS",
                           "FAM.CHIL",
                           "FAM.MARR.DATE",
                           "FAM.DIV",
                           "FAM.NOTE",
                           "SOUR.TITL",
                           "SUBM.NAME"})
    EXPECT_GT(v.paths.count(path), 0u) << path;
}

// The selection exports in the standard form: the same persons and families
// as the dialect file of the same command, every line allowed, every link on
// both sides and only between the records written.
TEST_F(StandardValidation, SelectionExportsWriteTheirRecordsInTheStandardForm) {
  tools::GeneratorOptions options;
  options.persons = 300;
  options.allFlags = true;
  Generate(options);
  // Keeps the whole record line, identifier included, so equal sets mean the same records under
  // the same identifiers, in whatever order they were written.
  const auto recordLines = [](const Lines& lines) {
    std::set<std::string> records;
    for (const std::string& line : lines)
      if (line.ends_with(" INDI") || line.ends_with(" FAM")) records.insert(line);
    return records;
  };
  // Only the words that choose the records; the loop adds the file name and switches. The persons
  // named lie within the 300 generated.
  const std::vector<std::vector<std::string>> commands = {
      {"--export-person", "150", "--relatives"},
      {"--export-person", "150", "--ancestors"},
      {"--export-person", "20", "--descendants", "0"},
      {"--export-person", "7"},
      {"--export-family", "30"},
  };
  for (const auto& command : commands) {
    std::string what;
    for (const std::string& word : command) what += word + " ";
    std::ostringstream out, err;
    auto words = command;
    words.insert(words.end(), {"DIALECT.GED", "--force"});
    ASSERT_EQ(ksged::RunSelectionCommandLine(words, out, err), 0) << what << err.str();
    // Starts again from the bare command, so the second run does not carry the first one's file
    // name.
    words = command;
    words.insert(words.end(), {"STD.GED", "--standard", "--force"});
    ASSERT_EQ(ksged::RunSelectionCommandLine(words, out, err), 0) << what << err.str();
    const Lines standard = ReadLines(source_ / "STD.GED");
    const Validation v = Validate(standard);
    EXPECT_TRUE(v.problems.empty()) << what << Join(v.problems);
    EXPECT_EQ(v.personSide, v.familySide) << what << "links written on one side only";
    const std::set<std::string> written = recordLines(standard);
    EXPECT_EQ(written, recordLines(ReadLines(source_ / "DIALECT.GED"))) << what;
    // Two empty exports would also be equal, so the comparison above needs this check beside it.
    EXPECT_FALSE(written.empty()) << what;
  }
}

}  // namespace
