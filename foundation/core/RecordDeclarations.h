#pragma once

// Record types that the form parameters and the dialog openers pass along
// but that belong to higher libraries: the stock record, the in/out row and
// the sort setting (stock), the goods-master row (masters) and the project
// record. The foundation only copies them whole, so a declaration is all it
// needs here; the owning unit holds the definition.

class QString;

struct StockRecord;
struct MovementRow;
struct SortSetting;
struct ProjectRecord;
struct GoodsMasterRecord;

namespace kv {

// Access to the three texts of a project record that the project dialogs
// exchange with their callers (symbol, name, data folder). The unit that
// defines the record type specialises this template beside the record:
//
//   template <> struct kv::ProjectRecordTexts<ProjectRecord> {
//     static QString Symbol(const ProjectRecord& r);
//     static QString Name(const ProjectRecord& r);
//     static void SetKeys(ProjectRecord& r, const QString& symbol,
//                         const QString& name, const QString& dir);
//   };
//
// There is deliberately no general definition: using a project opener with
// a type that has no specialisation does not compile.
template <class Record>
struct ProjectRecordTexts;

}  // namespace kv
