// The process's registry: HKEY_CLASSES_ROOT in memory. Nothing is read from files or the
// environment and nothing persists; only the library's registration writes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vx::com {

// Keys are paths separated by '\\' and, like value names, compared without regard to ASCII
// case. An empty name is the key's default value.
void RegSetValue(std::u16string_view Key, std::u16string_view Name, std::u16string_view Value);
std::optional<std::u16string> RegQueryValue(std::u16string_view Key, std::u16string_view Name = {});
// Removes the key with its values and every key below it.
void RegDeleteTree(std::u16string_view Key);
bool RegKeyExists(std::u16string_view Key);

}  // namespace vx::com
