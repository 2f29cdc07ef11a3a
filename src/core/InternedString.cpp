#include "core/InternedString.h"

#include <mutex>
#include <unordered_map>

namespace tarn::core {
namespace {

// Keys view the pooled strings themselves, so a lookup never builds a string.
struct InternPool {
  std::mutex lock;
  std::unordered_map<std::wstring_view, const std::wstring*> texts;
};

// Created on first use and never destroyed: interned texts outlive every static object.
InternPool& Pool() {
  static InternPool* pool = new InternPool;
  return *pool;
}

}  // namespace

const std::wstring& InternString(std::wstring_view text) {
  InternPool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  auto found = pool.texts.find(text);
  if (found != pool.texts.end()) return *found->second;
  const std::wstring* copy = new std::wstring(text);
  pool.texts.emplace(*copy, copy);
  return *copy;
}

CInternedString::CInternedString() {
  static const std::wstring& empty = InternString(std::wstring_view());
  m_Text = &empty;
}

}  // namespace tarn::core
