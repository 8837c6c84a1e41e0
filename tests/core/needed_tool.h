// Tests judged by an outside tool (python3's zlib, srec_cat). Without the tool a developer's
// run skips them; a CI run (the environment variable CI is "true") fails them instead, so a
// missing judge cannot let them pass without judging anything.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace orvel::test {

inline bool OnCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

}  // namespace orvel::test

// In a test body or SetUp: skips (or, on CI, fails) the test when available is false.
#define ORVEL_NEED_TOOL(available, what)                                      \
  do {                                                                        \
    if (!(available)) {                                                       \
      if (::orvel::test::OnCi()) FAIL() << what << " is missing (CI=true)";   \
      GTEST_SKIP() << what << " is missing";                                  \
    }                                                                         \
  } while (0)
