/*
 * Keeps the named values behind FormParams in a single function-local store, with one ordered map
 * per plain value type. The plain getters and setters all go through GetFrom and PutInto,
 * differing only in the map and the value given for a missing name. Records take a second path:
 * the header's templates erase the type, and the functions at the end find the value by type and
 * name, or run the type's missing-name rule.
 */
#include "FormParams.h"

#include <map>
#include <utility>

namespace {

// QString's operator< compares UTF-16 code units, which is the order the
// names are kept in.
struct Store {
  std::map<QString, QString> texts;
  std::map<QString, bool> flags;
  std::map<QString, std::int32_t> integers;
  std::map<QString, double> doubles;
  std::map<QString, void*> pointers;
  std::map<QString, kv::ColorValue> colors;
  // The type is part of the key, so one name can hold a record of each type, and the any_cast in
  // Get always meets the type that Set stored.
  std::map<std::pair<std::type_index, QString>, std::any> records;
  std::map<std::type_index, std::function<void(void*)>> missingNameRules;
};

// Created on first use, destroyed when the program ends.
Store& TheStore() {
  static Store store;
  return store;
}

// A miss overwrites the target too, so a default the caller put there beforehand is lost. V is
// deduced from several arguments that must agree exactly, hence the typed zero and null at the
// calls.
template <class V>
bool GetFrom(const std::map<QString, V>& map, const QString& name, V& target, V missing) {
  const auto it = map.find(name);
  if (it == map.end()) {
    target = missing;
    return false;
  }
  target = it->second;
  return true;
}

template <class V>
bool PutInto(std::map<QString, V>& map, const QString& name, const V& value) {
  map.insert_or_assign(name, value);
  return true;
}

}  // namespace

bool FormParams::GetString(const QString& name, QString& target) {
  return GetFrom(TheStore().texts, name, target, QString());
}
bool FormParams::SetString(const QString& name, const QString& value) {
  return PutInto(TheStore().texts, name, value);
}
bool FormParams::GetBool(const QString& name, bool& target) {
  return GetFrom(TheStore().flags, name, target, false);
}
bool FormParams::SetBool(const QString& name, bool value) {
  return PutInto(TheStore().flags, name, value);
}
bool FormParams::GetInt(const QString& name, std::int32_t& target) {
  return GetFrom(TheStore().integers, name, target, std::int32_t{0});
}
bool FormParams::SetInt(const QString& name, std::int32_t value) {
  return PutInto(TheStore().integers, name, value);
}
bool FormParams::GetDouble(const QString& name, double& target) {
  return GetFrom(TheStore().doubles, name, target, 0.0);
}
bool FormParams::SetDouble(const QString& name, double value) {
  return PutInto(TheStore().doubles, name, value);
}
bool FormParams::GetPointer(const QString& name, void*& target) {
  return GetFrom(TheStore().pointers, name, target, static_cast<void*>(nullptr));
}
bool FormParams::SetPointer(const QString& name, void* value) {
  return PutInto(TheStore().pointers, name, value);
}
bool FormParams::GetColor(const QString& name, kv::ColorValue& target) {
  // Zero would be black, a real colour, so a miss gives kColorNone.
  return GetFrom(TheStore().colors, name, target, kv::kColorNone);
}
bool FormParams::SetColor(const QString& name, kv::ColorValue value) {
  return PutInto(TheStore().colors, name, value);
}

void FormParams::SetErased(std::type_index type, const QString& name, std::any value) {
  TheStore().records.insert_or_assign({type, name}, std::move(value));
}

// The pointer leads into the map, and a later Set of the same type and name changes what it shows;
// Get copies at once.
const std::any* FormParams::FindErased(std::type_index type, const QString& name) {
  auto& records = TheStore().records;
  const auto it = records.find({type, name});
  return it == records.end() ? nullptr : &it->second;
}

void FormParams::ApplyMissingNameRule(std::type_index type, void* target) {
  auto& rules = TheStore().missingNameRules;
  const auto it = rules.find(type);
  // Calling an empty std::function would throw.
  if (it != rules.end() && it->second) it->second(target);
}

void FormParams::SetMissingNameRuleErased(std::type_index type, std::function<void(void*)> rule) {
  TheStore().missingNameRules.insert_or_assign(type, std::move(rule));
}
