#pragma once

// The one store of named values through which windows hand arguments to the
// dialogs they open and take their results back.
//
// One map per value type, each keyed by the name; names compare by their
// UTF-16 code units, so they are case-sensitive and the same name in two
// maps denotes two entries. A setter inserts or overwrites and returns true.
// A getter copies the stored value into the caller's target and returns
// true, or returns false and gives the target its map's value for a missing
// name. Entries are never removed: a reader sees the last value any writer
// stored under the name, also one stored for an earlier dialog. Values are
// copies; the pointer map holds borrowed pointers that the store never
// frees. User-interface thread only.
//
// The five record maps are typed by records of higher libraries. The store
// keeps them type-erased, one map per record type, and each record type's
// owner tells the store at start-up what a missing name does to a target
// (SetMissingNameRule); without a rule the target is left untouched.

#include <QString>

#include <any>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "RecordDeclarations.h"

namespace kv {

// Colour value of the colour map (0x00BBGGRR) and the "no colour" value it
// gives for a missing name.
using ColorValue = std::int32_t;
inline constexpr ColorValue kColorNone = 0x1FFFFFFF;

}  // namespace kv

class FormParams {
 public:
  static bool GetString(const QString& name, QString& target);
  static bool SetString(const QString& name, const QString& value);
  static bool GetBool(const QString& name, bool& target);
  static bool SetBool(const QString& name, bool value);
  static bool GetInt(const QString& name, std::int32_t& target);
  static bool SetInt(const QString& name, std::int32_t value);
  static bool GetDouble(const QString& name, double& target);
  static bool SetDouble(const QString& name, double value);
  static bool GetPointer(const QString& name, void*& target);
  static bool SetPointer(const QString& name, void* value);
  static bool GetColor(const QString& name, kv::ColorValue& target);
  static bool SetColor(const QString& name, kv::ColorValue value);

  // Record maps. Written as templates so that they compile where the record
  // type is complete; each accepts exactly its own record type.
  template <class T = StockRecord>
  static bool GetStockRecord(const QString& name, T& target) {
    static_assert(std::is_same_v<T, StockRecord>);
    return Get(name, target);
  }
  template <class T = StockRecord>
  static bool SetStockRecord(const QString& name, const T& value) {
    static_assert(std::is_same_v<T, StockRecord>);
    return Set(name, value);
  }
  template <class T = MovementRow>
  static bool GetMovementRow(const QString& name, T& target) {
    static_assert(std::is_same_v<T, MovementRow>);
    return Get(name, target);
  }
  template <class T = MovementRow>
  static bool SetMovementRow(const QString& name, const T& value) {
    static_assert(std::is_same_v<T, MovementRow>);
    return Set(name, value);
  }
  template <class T = SortSetting>
  static bool GetSortSetting(const QString& name, T& target) {
    static_assert(std::is_same_v<T, SortSetting>);
    return Get(name, target);
  }
  template <class T = SortSetting>
  static bool SetSortSetting(const QString& name, const T& value) {
    static_assert(std::is_same_v<T, SortSetting>);
    return Set(name, value);
  }
  template <class T = ProjectRecord>
  static bool GetProjectRecord(const QString& name, T& target) {
    static_assert(std::is_same_v<T, ProjectRecord>);
    return Get(name, target);
  }
  template <class T = ProjectRecord>
  static bool SetProjectRecord(const QString& name, const T& value) {
    static_assert(std::is_same_v<T, ProjectRecord>);
    return Set(name, value);
  }
  template <class T = GoodsMasterRecord>
  static bool GetGoodsMasterRecord(const QString& name, T& target) {
    static_assert(std::is_same_v<T, GoodsMasterRecord>);
    return Get(name, target);
  }
  template <class T = GoodsMasterRecord>
  static bool SetGoodsMasterRecord(const QString& name, const T& value) {
    static_assert(std::is_same_v<T, GoodsMasterRecord>);
    return Set(name, value);
  }

  // The map of record type T. The copy goes through T's copy constructor
  // and copy assignment, so a record type whose copy must do more than copy
  // its members provides them.
  template <class T>
  static bool Set(const QString& name, const T& value) {
    CheckRecordType<T>();
    SetErased(typeid(T), name, std::any(value));
    return true;
  }
  template <class T>
  static bool Get(const QString& name, T& target) {
    CheckRecordType<T>();
    if (const std::any* stored = FindErased(typeid(T), name)) {
      target = std::any_cast<const T&>(*stored);
      return true;
    }
    ApplyMissingNameRule(typeid(T), &target);
    return false;
  }

  // What a getter of record type T does to its target for a missing name.
  // Called by the registration function of the library that owns T.
  template <class T>
  static void SetMissingNameRule(void (*rule)(T&)) {
    CheckRecordType<T>();
    SetMissingNameRuleErased(typeid(T), [rule](void* target) { rule(*static_cast<T*>(target)); });
  }

 private:
  template <class T>
  static constexpr void CheckRecordType() {
    static_assert(std::is_class_v<T> && !std::is_same_v<T, QString>,
                  "texts, flags, numbers, pointers and colours have their own maps");
    static_assert(std::is_copy_constructible_v<T> && std::is_copy_assignable_v<T>);
  }

  static void SetErased(std::type_index type, const QString& name, std::any value);
  static const std::any* FindErased(std::type_index type, const QString& name);
  static void ApplyMissingNameRule(std::type_index type, void* target);
  static void SetMissingNameRuleErased(std::type_index type, std::function<void(void*)> rule);
};
