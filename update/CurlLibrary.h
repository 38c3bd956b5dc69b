#pragma once
// libcurl, opened on the first transfer instead of at start-up. Linking it pulls in about forty
// libraries (TLS, Kerberos, LDAP, SSH, ...) that every start would map and relocate, while
// most runs never fetch anything. The declarations still come from <curl/curl.h>; only the
// functions are looked up at run time.
#include <curl/curl.h>

#include <memory>
#include <string>

namespace tavrick {

// The file the program opens: the soname the .deb depends on (libcurl4).
inline constexpr const char* kCurlLibraryFile = "libcurl.so.4";

struct CurlLibrary {
  CURLcode (*global_init)(long flags) = nullptr;
  CURL* (*easy_init)() = nullptr;
  void (*easy_cleanup)(CURL*) = nullptr;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
  CURLcode (*easy_perform)(CURL*) = nullptr;
  const char* (*easy_strerror)(CURLcode) = nullptr;
  curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
  void (*slist_free_all)(curl_slist*) = nullptr;

  CurlLibrary() = default;
  CurlLibrary(const CurlLibrary&) = delete;
  CurlLibrary& operator=(const CurlLibrary&) = delete;
  ~CurlLibrary();

  // Opens `file` and finds every function above, then runs curl_global_init. Null when the
  // file cannot be opened or lacks one of them; `error` then says which and why.
  static std::unique_ptr<CurlLibrary> Load(const char* file, std::string& error);

 private:
  void* handle_ = nullptr;
};

// The process's copy of kCurlLibraryFile, opened by the first caller (any thread) and kept
// until exit. Null when it cannot be opened, every time, with the reason in `error`.
const CurlLibrary* Curl(std::string* error = nullptr);

}  // namespace tavrick
