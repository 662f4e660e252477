/*
 * Checks that openExternalLink starts a launcher only for URLs on its allow list, and that it
 * reports a launcher's own failure. Each refused URL must fail with ErrorKind::Forbidden and start
 * nothing. The recorder therefore ends with exactly the two allowed launches, the first being
 * xdg-open followed by the URL.
 */
#include "host/external_links.h"
#include "support/recording_launcher.h"

#include <gtest/gtest.h>

namespace lexora::host {
namespace {

using testing::RecordingLauncher;

TEST(ExternalLinks, OpensOnlyTheAllowList) {
  RecordingLauncher recorder;
  const char* allowed[] = {"https://wa.me/242061234567?text=Bonjour", "https://www.talmor.com/lexora"};
  for (const char* url : allowed) EXPECT_TRUE(openExternalLink(url, recorder.launcher()).ok()) << url;
  // Each refused URL differs from an allowed one in one respect: plain http, an upper-case scheme,
  // a host that only begins like an allowed one, an unlisted host, the same domain without its www
  // prefix, a local file, or an allowed host with no path.
  const char* refused[] = {"http://wa.me/242061234567", "HTTPS://wa.me/242061234567",
                           "https://wa.me.evil.example/", "https://example.com/",
                           "https://talmor.com/", "file:///etc/passwd", "https://wa.me"};
  for (const char* url : refused) {
    const auto opened = openExternalLink(url, recorder.launcher());
    ASSERT_FALSE(opened.ok()) << url;
    EXPECT_EQ(opened.errorKind(), ErrorKind::Forbidden);
  }
  ASSERT_EQ(recorder.started.size(), 2u);
  EXPECT_EQ(recorder.started[0], (std::vector<std::string>{"xdg-open", allowed[0]}));
}

TEST(ExternalLinks, ReportsALauncherFailure) {
  RecordingLauncher recorder;
  // Makes the recorded launch fail; the error then carries the system's error text after a fixed
  // prefix.
  recorder.fails = true;
  const auto opened = openExternalLink("https://wa.me/1", recorder.launcher());
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error(), "Ouverture externe impossible : No such file or directory");
}

}  // namespace
}  // namespace lexora::host
