#pragma once

#include "core/result.h"
#include "platform/platform_paths.h"
#include "platform/process_launcher.h"

#include <filesystem>
#include <optional>

namespace lexora::templates {

// LibreOffice's program, found on PATH: "soffice" when one is there.
std::optional<std::filesystem::path> libreOfficeProgram(const platform::EnvironmentLookup& environment);

// Starts LibreOffice headless to write "<stem>.pdf" beside the document,
// with its own profile so that a LibreOffice the user has open is neither
// joined nor disturbed. The argument list goes to the launcher, never to a
// shell; the PDF appears when LibreOffice is done.
Status startPdfConversion(const std::filesystem::path& program, const std::filesystem::path& document,
                          const platform::ProcessLauncher& launcher);

}  // namespace lexora::templates
