// Facts about the platform's profile functions that the settings code relies on.
#include <windows.h>
#include <gtest/gtest.h>

#include "win_test_support.h"

namespace orvel::test {

TEST(Profile, StructValueHasHexDigitsAndChecksum) {
  DeleteSettingsFile();
  const unsigned char bytes[3] = {0x61, 0x62, 0x63};
  ASSERT_TRUE(WritePrivateProfileStructA("T", "K", (void*)bytes, 3, "Orvel.ini"));
  char text[64] = {};
  GetPrivateProfileStringA("T", "K", "", text, sizeof text, "Orvel.ini");
  EXPECT_STREQ(text, "61626326");
  DeleteSettingsFile();
}

}  // namespace orvel::test
