// The image cache (skin files by name, library resources by id) and the private fonts, which
// are registered once per process through the platform's Fonts.
#include "widgets/core/PaintManager.h"

#include <filesystem>
#include <map>

#include "platform/gui/Canvas.h"
#include "platform/gui/Resource.h"
#include "widgets/core/MRender.h"

namespace DUI {

namespace {

bool FileExists(const std::string& path) {
  std::error_code ec;
  // The error_code overload makes a bad or unreadable path give false instead of throwing.
  return std::filesystem::is_regular_file(path, ec);
}

// Registration is process-wide and costly (every registration invalidates the text caches):
// each file and each library resource is registered once per process, through Fonts.
std::mutex& FontRegistryLock() {
  static std::mutex m;
  return m;
}

// The family name a font file brings; empty when it is no font.
std::string RegisterFontFile(const std::string& path) {
  // The result is cached by path string, so the same file written another way registers again. A
  // file that yields no family is not cached and is tried again on each call. Only the first
  // family the file brings is used.
  std::lock_guard<std::mutex> guard(FontRegistryLock());
  static std::map<std::string, std::string> done;
  auto it = done.find(path);
  if (it != done.end()) return it->second;
  const std::vector<std::string> families = Fonts::AddFile(path);
  if (families.empty()) return std::string();
  return done[path] = families.front();
}

std::string RegisterResourceFont(unsigned id) {
  std::lock_guard<std::mutex> guard(FontRegistryLock());
  static std::map<unsigned, std::string> done;
  auto it = done.find(id);
  if (it != done.end()) return it->second;
  // The resource is always looked up under the type "TTF".
  const ResourceData res = FindResource(static_cast<int>(id), "TTF");
  if (!res) return std::string();
  const std::vector<std::string> families = Fonts::AddData(res.data, res.size);
  if (families.empty()) return std::string();
  return done[id] = families.front();
}

}  // namespace

// A null image caches nothing, so the next request tries to load it again. frameWidth is an
// integer division: a 100-pixel-wide image with count 3 gives 33. The image moves into
// m_ownedImages, and the record's raw pointer stays valid until ClearImgResInfo.
ImgResInfo* PaintManager::CacheStrip(std::map<std::string, std::unique_ptr<ImgResInfo>>& map, const std::string& key,
                                     std::unique_ptr<Image> image, int count, const std::string& file, unsigned id) {
  if (!image) return nullptr;
  auto info = std::make_unique<ImgResInfo>();
  info->image = image.get();
  info->count = count;
  info->frameWidth = image->Width() / count;
  info->width = image->Width();
  info->height = image->Height();
  info->file = file;
  info->resId = id;
  m_ownedImages.push_back(std::move(image));
  ImgResInfo* raw = info.get();
  map[key] = std::move(info);
  return raw;
}

// The key is the name as given, so "icon\\a.png" and "icon/a.png" become two records for one file.
ImgResInfo* PaintManager::AddImgResInfo(const std::string& name, int count) {
  if (name.empty()) return nullptr;
  if (count <= 0) count = 1;
  Lock lock(m_imageLock);
  auto it = m_imagesByName.find(name);
  if (it != m_imagesByName.end()) return it->second.get();
  return CacheStrip(m_imagesByName, name, MRender::LoadImageOnDemand(SkinPath(name)), count, name, 0);
}

// The key is the decimal id. Program and library ids live in separate maps, so one number can have
// a record in each. With fromProgram set, only an existing record is returned.
ImgResInfo* PaintManager::AddImgResInfo(unsigned resourceId, const std::string& type, int count, int fromProgram) {
  if (count <= 0) count = 1;
  auto& map = fromProgram ? m_imagesByProgramId : m_imagesByLibraryId;
  const std::string key = std::to_string(resourceId);
  Lock lock(m_imageLock);
  auto it = map.find(key);
  if (it != map.end()) return it->second.get();
  // The program carries its images as skin files; only the library has compiled-in ones.
  if (fromProgram) return nullptr;
  return CacheStrip(map, key, MRender::LoadImageFromIDResource(resourceId, type), count, std::string(), resourceId);
}

// Every record and image goes at once; ImgResInfo pointers handed out earlier are left dangling.
void PaintManager::ClearImgResInfo() {
  Lock lock(m_imageLock);
  m_imagesByName.clear();
  m_imagesByProgramId.clear();
  m_imagesByLibraryId.clear();
  m_ownedImages.clear();
}

// This is a count of records, not of bytes.
size_t PaintManager::GetImageCacheSize() const {
  Lock lock(m_imageLock);
  return m_imagesByName.size() + m_imagesByProgramId.size() + m_imagesByLibraryId.size();
}

// A missing file or one with no family maps nothing and returns empty. Calling again with the same
// face replaces its earlier family.
std::string PaintManager::AddTempFont(const std::string& face, const std::string& path) {
  if (!FileExists(path)) return std::string();
  const std::string family = RegisterFontFile(path);
  if (family.empty()) return family;
  Lock lock(m_fontLock);
  m_tempFonts[face] = family;
  return family;
}

std::string PaintManager::AddTempFont(const std::string& face, unsigned resourceId) {
  const std::string family = RegisterResourceFont(resourceId);
  if (family.empty()) return family;
  Lock lock(m_fontLock);
  m_tempFonts[face] = family;
  return family;
}

// A face not added here but known to Fonts is recorded as mapping to itself. An unknown face is
// not recorded, so every lookup of it asks Fonts::HasFamily again.
std::string PaintManager::FindTempFont(const std::string& face) {
  Lock lock(m_fontLock);
  auto it = m_tempFonts.find(face);
  if (it != m_tempFonts.end()) return it->second;
  if (face.empty() || !Fonts::HasFamily(face)) return std::string();
  m_tempFonts[face] = face;
  return face;
}

// Returns 1 only when the resource exists under the given type and its registration, done under
// "TTF", yields a family. Repeated calls list the id again.
int PaintManager::AddGDITempFont(unsigned resourceId, const std::string& type) {
  if (!FindResource(static_cast<int>(resourceId), type.c_str())) return 0;
  if (RegisterResourceFont(resourceId).empty()) return 0;
  Lock lock(m_fontLock);
  m_gdiFonts.push_back(resourceId);
  return 1;
}

// Only this manager's names are forgotten. The process-wide registrations stay cached, so adding
// the same fonts again costs no new registration.
void PaintManager::ClearTempFont() {
  Lock lock(m_fontLock);
  m_tempFonts.clear();
  m_gdiFonts.clear();
}

}  // namespace DUI
