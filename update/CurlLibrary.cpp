/*
 * Opens libcurl at run time and fills CurlLibrary's table of function pointers; Curl does this
 * once per process. Load opens the file with dlopen and looks up each function through Find,
 * stopping at the first one missing. It then runs curl_global_init. On any failure it returns null
 * with the reason in error, and the unique_ptr's destructor then closes the handle. Curl keeps the
 * first result, failure included, for every later caller.
 */
#include "update/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace tavrick {
namespace {

template <typename Fn>
bool Find(void* handle, const char* name, Fn& fn, std::string& error) {
  // Clears any older message so the dlerror read after a null result belongs to this lookup.
  dlerror();
  fn = reinterpret_cast<Fn>(dlsym(handle, name));
  if (fn) return true;
  const char* why = dlerror();
  error = std::string("no ") + name + (why ? std::string(": ") + why : std::string());
  return false;
}

}  // namespace

CurlLibrary::~CurlLibrary() {
  if (handle_) dlclose(handle_);
}

std::unique_ptr<CurlLibrary> CurlLibrary::Load(const char* file, std::string& error) {
  error.clear();
  // RTLD_LOCAL: its symbols serve this table only and never stand in for anyone else's.
  void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = std::string("cannot open ") + file + (why ? std::string(": ") + why : std::string());
    return nullptr;
  }
  auto lib = std::make_unique<CurlLibrary>();
  lib->handle_ = handle;
  // The && chain stops at the first missing name, so error names that one function.
  bool ok = Find(handle, "curl_global_init", lib->global_init, error) &&
            Find(handle, "curl_easy_init", lib->easy_init, error) &&
            Find(handle, "curl_easy_cleanup", lib->easy_cleanup, error) &&
            Find(handle, "curl_easy_setopt", lib->easy_setopt, error) &&
            Find(handle, "curl_easy_getinfo", lib->easy_getinfo, error) &&
            Find(handle, "curl_easy_perform", lib->easy_perform, error) &&
            Find(handle, "curl_easy_strerror", lib->easy_strerror, error) &&
            Find(handle, "curl_slist_append", lib->slist_append, error) &&
            Find(handle, "curl_slist_free_all", lib->slist_free_all, error);
  if (!ok) {
    // Example: "libcurl.so.4: no curl_easy_init: <reason>".
    error = std::string(file) + ": " + error;
    return nullptr;
  }
  // Returning null here destroys lib, and ~CurlLibrary closes the handle.
  const CURLcode rc = lib->global_init(CURL_GLOBAL_DEFAULT);
  if (rc != CURLE_OK) {
    error = std::string(file) + ": curl_global_init failed: " + lib->easy_strerror(rc);
    return nullptr;
  }
  return lib;
}

const CurlLibrary* Curl(std::string* error) {
  static std::once_flag once;
  static const CurlLibrary* library = nullptr;
  static std::string failure;
  std::call_once(once, [] {
    // Kept until exit: a transfer's thread may still hold a handle while the process ends.
    library = CurlLibrary::Load(kCurlLibraryFile, failure).release();
  });
  // The load is never retried; every failing call gets the same stored reason.
  if (!library && error) *error = failure;
  return library;
}

}  // namespace tavrick
