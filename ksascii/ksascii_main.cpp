// KSASCII: delimited text export of a Kinstead database.
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ksascii/command_line.h"
#include "platform/ncurses_backend.h"

int main(int argc, char** argv) {
  const std::vector<std::string> parameters(argv + 1, argv + argc);
  screens::ProgramStartup startup;
  startup.openTerminal = [] { platform::UseTerminal(); };
  try {
    return ksascii::RunCommandLine(parameters, std::cout, std::cerr, startup);
  } catch (const std::runtime_error& error) {
    // The terminal could not be opened: nothing was drawn yet.
    std::cerr << "KSASCII: " << error.what() << std::endl;
    return 1;
  }
}
