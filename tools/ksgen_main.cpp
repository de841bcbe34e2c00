// ksgen: writes a generated Kinstead program directory with one database.
//
//   ksgen DIR [--persons N] [--families F] [--seed S] [--supplementary SHARE]
//             [--cousins SHARE]
//             [--notes SHARE] [--all-flags] [--scattered-records] [--damage]
//             [--notes-in-one-directory] [--indexed]
//             [--name NAME] [--description TEXT]
//             [--deleted-persons N] [--deleted-families N]
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "tools/database_generator.h"

namespace {

constexpr const char* kUsage =
    "usage: ksgen DIR [--persons N] [--families F] [--seed S] [--supplementary SHARE]\n"
    "                 [--cousins SHARE]\n"
    "                 [--notes SHARE] [--all-flags] [--scattered-records] [--damage] "
    "[--notes-in-one-directory] "
    "[--indexed]\n"
    "                 [--name NAME] [--description TEXT]\n"
    "                 [--deleted-persons N] [--deleted-families N]\n"
    "Writes a program directory (CONFIG.DAT, NAME.SET, DATA\\, NOTES\\) holding N persons\n"
    "(default 200, at most 65535) in families over several generations; with --families,\n"
    "exactly F families (at most N / 2).\n"
    "SHARE is a number from 0 to 1. --indexed builds the index files and leaves the reindex flag "
    "clear.\n";

// std::stoul stops at the first character it cannot use, so comparing the count with the text size
// turns away "12x" (used 2, size 3). Text without a leading number makes std::stoul throw
// std::invalid_argument itself, and a value too big for unsigned long throws std::out_of_range;
// main handles the two apart.
unsigned long Number(const std::string& text, unsigned long maximum) {
  size_t used = 0;
  unsigned long value = std::stoul(text, &used);
  if (used != text.size() || value > maximum) throw std::invalid_argument("bad number: " + text);
  return value;
}

// Same whole-text test as Number: "0.3x" fails because std::stod uses 3 of its 4 characters.
double Share(const std::string& text) {
  size_t used = 0;
  double value = std::stod(text, &used);
  if (used != text.size()) throw std::invalid_argument("bad share: " + text);
  return value;
}

struct Command {
  std::string directory;
  tools::GeneratorOptions options;
};

// Reads the words from left to right. The directory may stand before, between or after the
// options; a second bare word counts as an unknown argument. An option given twice keeps its last
// value.
Command Parse(const std::vector<std::string>& args) {
  Command c;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the word after the option and moves i onto it, so that the loop's own step then passes
    // it. With {"out", "--seed", "7"}, value() at i = 1 returns args[2] and leaves i at 2. The
    // reference a still names the option, which is what the error message shows.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
      return args[++i];
    };
    // Number bounds the counts to 65535 before the casts, so the narrowing to 32 and, for the
    // deleted counters, 16 bits loses nothing.
    if (a == "--persons")
      c.options.persons = static_cast<uint32_t>(Number(value(), 65535));
    else if (a == "--families")
      c.options.families = static_cast<uint32_t>(Number(value(), 65535));
    else if (a == "--seed")
      c.options.seed = std::stoull(value());
    else if (a == "--cousins")
      c.options.cousinMarriageShare = Share(value());
    else if (a == "--supplementary")
      c.options.supplementaryShare = Share(value());
    else if (a == "--notes")
      c.options.noteShare = Share(value());
    else if (a == "--all-flags")
      c.options.allFlags = true;
    else if (a == "--scattered-records")
      c.options.scatteredRecords = true;
    else if (a == "--damage")
      c.options.damage = true;
    else if (a == "--notes-in-one-directory")
      c.options.notesInOneDirectory = true;
    else if (a == "--indexed")
      c.options.needsReindex = false;
    else if (a == "--name")
      c.options.databaseName = value();
    else if (a == "--description")
      c.options.description = value();
    else if (a == "--deleted-persons")
      c.options.deletedPersons = static_cast<uint16_t>(Number(value(), 65535));
    else if (a == "--deleted-families")
      c.options.deletedFamilies = static_cast<uint16_t>(Number(value(), 65535));
    else if (!a.starts_with("--") && c.directory.empty())
      c.directory = a;
    else
      throw std::invalid_argument("unknown argument: " + a);
  }
  // Can be tested only after the loop, since the directory may be the last word.
  if (c.directory.empty()) throw std::invalid_argument("no directory given");
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Help is recognised as the first argument only; a later --help ends in Parse as an unknown
  // argument with exit code 2.
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  try {
    const Command c = Parse(args);
    // The steady clock cannot jump when the system time is set, so the difference is a true
    // duration. It covers the generation, not the parsing.
    const auto start = std::chrono::steady_clock::now();
    const tools::GeneratedDatabase db = tools::GenerateDatabase(c.options, c.directory);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    uint32_t supplementary = 0;
    for (uint32_t n : db.supplementaryRecords) supplementary += n;
    std::cout << c.directory << ": " << db.persons << " persons, " << db.families << " families, "
              << supplementary << " supplementary records, "
              << db.personNoteFiles + db.familyNoteFiles << " note files, " << db.damages.size()
              << " damaged links (" << took.count() << " s)\n";
    return 0;
  } catch (const std::invalid_argument& error) {
    // Bad arguments found by Parse and option sets refused by GenerateDatabase both arrive here
    // and share exit code 2.
    std::cerr << "ksgen: " << error.what() << "\n" << kUsage;
    return 2;
  } catch (const std::out_of_range& error) {
    // Comes from the library conversions, for example a --seed too long for 64 bits. A number that
    // converts but exceeds the bound in Number is an invalid_argument instead.
    std::cerr << "ksgen: number out of range\n" << kUsage;
    return 2;
  } catch (const platform::DosError& error) {
    // The DOS error number becomes the exit code. The usage text is left out because the command
    // line itself was accepted.
    std::cerr << "ksgen: file error " << error.Number() << ": " << error.what() << "\n";
    return error.Number();
  }
}
