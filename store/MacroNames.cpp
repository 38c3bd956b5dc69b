/*
 * Rewrites stored macro and profile names for display in the current language. Names are matched
 * byte by byte as UTF-8 prefixes and suffixes against word lists of the shipped languages. A
 * leading custom or profile word is swapped for the current text, and a trailing copy word for a
 * space plus the current copy text. MacroAssignmentName uses fixed per-language rules instead of
 * the full lists.
 */
#include "store/MacroNames.h"

#include <iterator>

namespace tavrick {
namespace {

// Compares bytes; substr clamps its length, so a string shorter than w simply fails to match.
bool StartsWith(std::string_view s, std::string_view w) { return s.substr(0, w.size()) == w; }
bool EndsWith(std::string_view s, std::string_view w) {
  return s.size() >= w.size() && s.substr(s.size() - w.size()) == w;
}

// The part before the first occurrence of word (which is known to occur).
std::string_view Before(std::string_view s, std::string_view word) { return s.substr(0, s.find(word)); }

// Tried in order and the first prefix match wins; ProfileDialogName looks only at the first two
// entries.
constexpr std::string_view kProfileWords[] = {
    "Profile", "配置", "設定", "لتكوين", "Konfiguration", "Configuración", "Configuration",
    "Beállítások", "Configurazione", "構成", "설정", " Ustawienia", "Конфигурация", "การตั้งค่า",
    "Türkçe", "Pengaturan", "Конфігурація", "Cấu hình", "Profil", "Configuração",
    // Words of our own language files that the list above does not hold (Turkish and
    // Polish use "Profil").
    "التكوين",
};

// Text 351 and text 31 of every shipped language, so that a macro named in one language
// is shown in the current one. The words the older rule knew come first.
constexpr std::string_view kCustomWords[] = {
    "Custom", "自定义", "自定義", "مخصص", "Benutzerdefiniert", "Personalizada", "Personnalisée",
    "Egyéni", "Personalizzata", "カスタム", "사용자 지정", "Własne", "Пользовательский", "กำหนดเอง",
    "Özel", "Kustom", "Користувацький", "Tùy chỉnh", "Tersuai",
};
constexpr std::string_view kCopyWords[] = {
    "Copy", "复制", "複製", "نسخ", "Kopieren", "Copiar", "Copier", "Másolás", "Copia", "복사",
    "Kopiuj", "Копировать", "คัดลอก", "Kopyala", "Salin", "Копіювати", "Sao chép",
};

// Only the first word_count entries are tried. Example: stored "Profile 3" with text_profile
// "Profil" gives "Profil 3".
std::string ReplaceProfileWord(std::string_view stored, std::string_view text_profile, size_t word_count) {
  for (size_t i = 0; i < word_count; ++i) {
    const std::string_view w = kProfileWords[i];
    if (StartsWith(stored, w)) return std::string(text_profile) + std::string(stored.substr(w.size()));
  }
  return std::string(stored);
}

}  // namespace

// At most one custom word and one copy word are replaced, and the copy word is checked on the
// already rewritten name. Example: "Custom 1Copy" with "Egyéni" and "Másolás" becomes "Egyéni
// 1Copy", then "Egyéni 1 Másolás".
std::string MacroListName(std::string_view name, std::string_view text_custom, std::string_view text_copy) {
  std::string result(name);
  for (std::string_view w : kCustomWords) {
    if (StartsWith(name, w)) {
      result = std::string(text_custom) + std::string(name.substr(w.size()));
      break;
    }
  }
  for (std::string_view w : kCopyWords) {
    if (EndsWith(result, w)) return std::string(Before(result, w)) + " " + std::string(text_copy);
  }
  return result;
}

// A language id without a row returns desc unchanged; the copy replacement text comes from the
// row, not from a parameter.
std::string MacroAssignmentName(std::string_view desc, int language_id, std::string_view text_custom) {
  struct Rule {
    int language;
    std::string_view leading[5];  // empty entries unused
    std::string_view trailing[3];  // empty entries unused
    std::string_view copy_word;
  };
  // Prefixes are tried in order, so the full Russian word comes before its shortened form
  // "Пользоват". The Russian row has four leading and two trailing words; the empty slots are
  // skipped.
  static constexpr Rule kRules[] = {
      {2052, {"Custom", "自定義", "カスタム", "Пользовательский", "Пользоват"}, {"Copy", "複製", "Копировать"}, "复制"},
      {1033, {"自定义", "自定義", "カスタム", "Пользовательский", "Пользоват"}, {"复制", "複製", "Копировать"}, "Copy"},
      {1028, {"自定义", "Custom", "カスタム", "Пользовательский", "Пользоват"}, {"复制", "Copy", "Копировать"}, "複製"},
      {1041, {"自定义", "Custom", "自定義", "Пользовательский", "Пользоват"}, {"复制", "Copy", "Копировать"}, "複製"},
      {1049, {"自定义", "Custom", "自定義", "カスタム"}, {"复制", "Copy", ""}, "Копировать"},
  };
  for (const Rule& rule : kRules) {
    if (rule.language != language_id) continue;
    std::string text(desc);
    for (std::string_view w : rule.leading) {
      if (!w.empty() && StartsWith(desc, w)) {
        text = std::string(text_custom) + std::string(desc.substr(w.size()));
        break;
      }
    }
    for (std::string_view w : rule.trailing)
      if (!w.empty() && EndsWith(text, w)) return std::string(Before(text, w)) + " " + std::string(rule.copy_word);
    return text;
  }
  return std::string(desc);
}

std::string ProfileDisplayName(std::string_view stored, std::string_view text_profile) {
  return ReplaceProfileWord(stored, text_profile, std::size(kProfileWords));
}

std::string ProfileDialogName(std::string_view stored, std::string_view text_profile) {
  return ReplaceProfileWord(stored, text_profile, 2);
}

}  // namespace tavrick
