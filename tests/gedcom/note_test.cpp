/*
 * Checks four functions for GEDCOM notes on literal inputs: which lines continue a note, how CONC
 * and CONT lines build up a vector of note lines, which texts point to a note record, and where a
 * long line is broken.
 */
#include "gedcom/note.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using gedcom::NoteForm;

TEST(GedcomNotes, ContinuationLinesOfEachForm) {
  struct Case {
    std::string line;
    NoteForm form;
    bool compact;
    bool continues;
  };
  // The level decides with the tag: an inline note goes on at level 2, a note record at level 1.
  // The compact flag admits more, so "3 CONT deeper" changes its answer with it.
  const std::vector<Case> cases = {
      {"2 CONT more", NoteForm::Inline, false, true},
      {"2 SOUR @S1@", NoteForm::Inline, false, true},
      {"1 BIRT", NoteForm::Inline, false, false},
      {"3 CONT deeper", NoteForm::Inline, false, false},
      {"3 CONT deeper", NoteForm::Inline, true, true},
      {"1 NOTE again", NoteForm::Inline, true, true},
      {"2 DATE 1850", NoteForm::Inline, true, false},
      {"1 CONC joined", NoteForm::Record, false, true},
      {"1 CONT next", NoteForm::Record, false, true},
      {"2 CONT deeper", NoteForm::Record, false, false},
      {"1 SOUR @S1@", NoteForm::Record, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gedcom::ContinuesNote(c.line, c.form, c.compact), c.continues) << c.line;
}

TEST(GedcomNotes, ConcJoinsAndContStartsALine) {
  std::vector<std::string> lines;
  gedcom::AddNoteContinuation(lines, "2 CONC first");  // nothing to join yet
  // Only the first blank after the tag separates; the second is text and gives "first half".
  gedcom::AddNoteContinuation(lines, "2 CONC  half");
  gedcom::AddNoteContinuation(lines, "2 CONT second");
  gedcom::AddNoteContinuation(lines, "2 CONT");
  EXPECT_EQ(lines, (std::vector<std::string>{"first half", "second", ""}));
}

TEST(GedcomNotes, PointersToNoteRecords) {
  EXPECT_EQ(gedcom::PointedNoteXref("@N12@"), "N12");
  EXPECT_EQ(gedcom::PointedNoteXref("@N12@  "), "N12");
  EXPECT_EQ(gedcom::PointedNoteXref("@N12"), std::nullopt);
  EXPECT_EQ(gedcom::PointedNoteXref("@@"), std::nullopt);
  EXPECT_EQ(gedcom::PointedNoteXref("Born @ home@"), std::nullopt);
}

TEST(GedcomNotes, WrapPointsKeepWordsWhole) {
  // The result counts the characters that stay on the line, the blank after the last whole word
  // included.
  EXPECT_EQ(gedcom::WrapPoint("short", 10), 5u);
  EXPECT_EQ(gedcom::WrapPoint("one two three", 10), 8u);   // "one two " fits
  EXPECT_EQ(gedcom::WrapPoint("abcdefghijkl", 10), 10u);   // no blank: cut at the width
  EXPECT_EQ(gedcom::WrapPoint(" abcdefghijkl", 10), 10u);  // a leading blank only: cut too
}

}  // namespace
