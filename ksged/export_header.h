// The parts of a GEDCOM file around the records: the header, the optional
// submitter record with the screen that asks for it, and the trailer.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace ksged {

constexpr std::string_view kGedcomVersionText = "1.15";

// The submitter of one export run (not stored anywhere).
struct SubmitterValues {
  std::string Name;                    // 32 characters
  std::array<std::string, 3> Address;  // 32 each
  std::string Phone;                   // 17
  std::array<std::string, 3> Note;     // 66 each
};
// Name, address and phone from the configuration (the phone cut to 17
// characters); the notes empty.
SubmitterValues SubmitterFromConfiguration();

// The name without drive and directories: everything up to the first ":" is
// removed, then, again and again, everything up to the first "\".
std::string HeaderFileName(std::string_view name);
// "5 Mar 1996": day and year without leading zeros, the month in mixed case.
std::string HeaderDate(const platform::Date& date);
// The seven header lines, written directly (counted, display not refreshed):
// DEST is ANSTFILE for an Ancestral File submission, else PAF; FILE is the
// output file's name; DATE is today.
void WriteHeader();

// The SUBM record "@S1@" (written directly): the name, address, phone and
// note lines that are not empty.
void WriteSubmitterRecord(const SubmitterValues& submitter);
// The submitter screen: a form of eight fields preset from the
// configuration. F10 writes the record; ESC leaves it out, except for an
// Ancestral File submission, which cannot leave and must give a name and two
// address lines. Returns whether the record was written.
bool AskSubmitter();

// "0 TRLR" and the output file closed (a failing close throws DosError).
void WriteTrailer();

}  // namespace ksged
