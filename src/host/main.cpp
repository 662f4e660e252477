/*
 * Program entry point: passes the arguments after the program name, the standard streams, the
 * system environment, a line reader on standard input and the embedded interface to
 * runCommandLine, whose result is the exit code.
 */
#include "host/cli.h"
#include "host/embedded_interface.h"

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return lexora::host::runCommandLine(arguments, std::cout, std::cerr,
                                      lexora::platform::systemEnvironment,
                                      lexora::host::lineReader(std::cin, STDIN_FILENO),
                                      lexora::host::embeddedInterface());
}
