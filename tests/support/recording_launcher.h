#pragma once

#include "platform/process_launcher.h"

#include <string>
#include <vector>

namespace lexora::testing {

// Records what would have been started instead of starting it.
struct RecordingLauncher {
  std::vector<std::vector<std::string>> started;
  bool fails = false;

  platform::ProcessLauncher launcher() {
    return [this](const std::vector<std::string>& arguments) -> Status {
      if (fails) return Error{"No such file or directory"};
      started.push_back(arguments);
      return Done{};
    };
  }
};

}  // namespace lexora::testing
