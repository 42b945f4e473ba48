/*
 * Keeps a two-level in-memory table, key path to value name to value, behind one mutex. Keys and
 * names pass through Fold before they reach the table, so writes, queries and deletion agree on
 * spelling. Queries return copies, so no reference into the table outlives the lock.
 */
#include "platform/com/Registry.h"

#include <map>
#include <mutex>

#include "platform/com/Bstr.h"

namespace vx::com {
namespace {

std::u16string Fold(std::u16string_view s) {
  std::u16string r(s);
  for (char16_t& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  while (!r.empty() && r.back() == u'\\') r.pop_back();
  return r;
}

struct THive {
  std::mutex Lock;
  std::map<std::u16string, std::map<std::u16string, std::u16string>> Keys;
};

THive& Hive() {
  static THive* hive = new THive;  // never destroyed: usable during exit
  return *hive;
}

}  // namespace

void RegSetValue(std::u16string_view Key, std::u16string_view Name, std::u16string_view Value) {
  THive& h = Hive();
  std::lock_guard<std::mutex> lock(h.Lock);
  h.Keys[Fold(Key)][Fold(Name)] = std::u16string(Value);
}

std::optional<std::u16string> RegQueryValue(std::u16string_view Key, std::u16string_view Name) {
  THive& h = Hive();
  std::lock_guard<std::mutex> lock(h.Lock);
  auto k = h.Keys.find(Fold(Key));
  if (k == h.Keys.end()) return std::nullopt;
  auto v = k->second.find(Fold(Name));
  if (v == k->second.end()) return std::nullopt;
  return v->second;
}

void RegDeleteTree(std::u16string_view Key) {
  THive& h = Hive();
  std::lock_guard<std::mutex> lock(h.Lock);
  const std::u16string key = Fold(Key);
  const std::u16string below = key + u'\\';
  // Keys sharing the prefix are contiguous in the map. For key a the order is a, a2, a\b, since 2
  // sorts before the backslash, so the scan must step over a2 to reach a\b.
  for (auto it = h.Keys.lower_bound(key); it != h.Keys.end();) {
    if (it->first == key || it->first.starts_with(below))
      it = h.Keys.erase(it);
    else if (it->first.compare(0, key.size(), key) == 0)
      ++it;  // a sibling such as "key2" sorts between
    else
      break;
  }
}

bool RegKeyExists(std::u16string_view Key) {
  THive& h = Hive();
  std::lock_guard<std::mutex> lock(h.Lock);
  // Only keys that were set themselves count: setting a\b makes no entry for a.
  return h.Keys.count(Fold(Key)) != 0;
}

}  // namespace vx::com

using namespace vx::com;

extern "C" VXL_API HRESULT VXL_CALL VxlRegQueryValue(const OLECHAR* key, const OLECHAR* name, OLECHAR* value,
                                                     UINT size, UINT* length) {
  try {
    if (!key) return VXL_E_INVALIDARG;
    std::optional<std::u16string> v =
        RegQueryValue(key, name ? std::u16string_view(name) : std::u16string_view());
    if (length) *length = 0;
    if (!v) return VXL_S_FALSE;
    if (length) *length = static_cast<UINT>(v->size());
    // The terminator needs room too: a 3-unit value needs size 4. The length, without terminator,
    // is already stored, so a caller can ask with a null buffer first.
    if (!value || size <= v->size()) return VXL_E_OUTOFMEMORY;
    v->copy(value, v->size());
    value[v->size()] = 0;
    return VXL_S_OK;
  } catch (...) {
    return VXL_E_OUTOFMEMORY;
  }
}
