#include "platform/process_launcher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>

extern char** environ;

namespace lexora::platform {

Status launchDetached(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return Error{"Aucun programme à lancer."};
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t child = 0;
  const int failure = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
  if (failure != 0) return Error{std::strerror(failure), ErrorKind::Failure};
  // Reap the child when it ends so that it leaves no zombie; nobody waits on it.
  std::thread([child] { waitpid(child, nullptr, 0); }).detach();
  return Done{};
}

}  // namespace lexora::platform
