/*
 * Starts the binary with --donnees and --serve as a child through posix_spawn, with its standard
 * output sent into a pipe whose read end the object keeps. Tests call firstLine to read what the
 * server announces, then stopWith to signal and reap the child. The destructor kills and reaps a
 * child that was never reaped and closes the pipe. Copying is deleted because the object owns both
 * the pid and the descriptor.
 */
#pragma once

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace lexora::testing {

// `lexora --serve` as a child process whose standard output the test reads;
// `environment` is added to the test's own ("NAME=value" each).
class ServingProcess {
 public:
  explicit ServingProcess(const std::filesystem::path& dataDir, const std::vector<std::string>& environment = {}) {
    int pipe[2];
    if (::pipe(pipe) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, and the read end is closed in the
    // child so that only the parent reads.
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    std::vector<std::string> arguments = {LEXORA_BINARY, "--donnees", dataDir.string(), "--serve"};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment;
    std::vector<char*> envp;
    // The child's environment is the parent's entries followed by the extra ones; the local copy
    // keeps those strings alive until the spawn.
    for (char** variable = environ; *variable != nullptr; ++variable) envp.push_back(*variable);
    for (auto& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    // If the spawn fails, pid_ is set to -1 so that the destructor does not signal it.
    if (posix_spawn(&pid_, LEXORA_BINARY, &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    output_ = pipe[0];
  }
  ~ServingProcess() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(output_);
  }
  ServingProcess(const ServingProcess&) = delete;
  ServingProcess& operator=(const ServingProcess&) = delete;

  // The first line of standard output, without its line feed.
  std::string firstLine() {
    std::string line;
    char c = 0;
    pollfd readable{output_, POLLIN, 0};
    while (::poll(&readable, 1, 30'000) > 0 && ::read(output_, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
  }

  // Sends the signal and returns the exit status.
  int stopWith(int signal) {
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Marks the child as reaped so that the destructor does not kill and wait on a pid that has
    // already been waited for.
    reaped_ = true;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  bool reaped_ = false;
};

}  // namespace lexora::testing
