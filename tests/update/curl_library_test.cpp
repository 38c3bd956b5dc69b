/*
 * Checks how CurlLibrary loads libcurl at run time. Load, given a file that cannot be opened or
 * that lacks curl's functions, returns null and leaves a reason in error. Curl() hands out one
 * copy for the whole process, whose function pointers are then tried on a real easy handle and an
 * slist.
 */
#include "update/CurlLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrick {
namespace {

TEST(CurlLibraryTest, RefusesWhatIsNotLibcurlAndSaysWhy) {
  struct Case {
    const char* file;
    const char* reason;
  } cases[] = {
      {"libtavrick-no-such-library.so.4", "cannot open libtavrick-no-such-library.so.4"},
      // A real library without curl's functions: the first one missing is named.
      {"libz.so.1", "libz.so.1: no curl_global_init"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string error;
    EXPECT_EQ(CurlLibrary::Load(c.file, error), nullptr);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

// The process's copy: opened once, every function usable.
TEST(CurlLibraryTest, TheProcessCopyWorks) {
  std::string error;
  const CurlLibrary* curl = Curl(&error);
  ASSERT_NE(curl, nullptr) << error;
  EXPECT_TRUE(error.empty());
  // A second call, made without an error string, must return the same pointer.
  EXPECT_EQ(Curl(), curl);
  CURL* handle = curl->easy_init();
  ASSERT_NE(handle, nullptr);
  // Setting a URL opens no connection, so port 1 on loopback is never reached.
  EXPECT_EQ(curl->easy_setopt(handle, CURLOPT_URL, "http://127.0.0.1:1/"), CURLE_OK);
  curl_slist* list = curl->slist_append(nullptr, "Accept: */*");
  EXPECT_NE(list, nullptr);
  curl->slist_free_all(list);
  EXPECT_STREQ(curl->easy_strerror(CURLE_OK), "No error");
  curl->easy_cleanup(handle);
}

}  // namespace
}  // namespace tavrick
