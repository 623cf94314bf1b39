// Opens and walks a table made of arbitrary bytes: the engine must read it or refuse it with
// ledgerix::Error, and never read outside the bytes, loop without end or crash. A table that
// opens yields every record its header counts, as a row or as a deleted record; in the order of
// a column, a sort in a few records' memory (scratch files, merges in levels) walks the rows in
// the same order as one in memory.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "dbf/dbf_file.h"
#include "dbf/table.h"

namespace {

// The record numbers of a walk, reading every value of every row on the way.
std::vector<std::int32_t> Walk(ledgerix::TUniTable& table) {
  std::vector<std::int32_t> records;
  for (table.First(); !table.Eof(); table.Next()) {
    records.push_back(table.RecNo());
    for (const ledgerix::TField& f : table.Fields()) {
      (void)f.AsString();
      (void)f.AsInteger();
      (void)f.AsCurrency();
      (void)f.AsDateTime();
      (void)f.IsNull();
    }
  }
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ledgerix::TUniTable table;
  table.SortMemory = 2 << 10;
  // The file order first, then the order of one column chosen by the last byte.
  for (int pass = 0; pass < 2; ++pass) {
    try {
      table.OpenSource(ledgerix::dbf::MemorySource(bytes), u"fuzz");
      if (pass == 1) {
        if (table.Fields().empty() || size == 0) return 0;
        const auto& field = table.Fields()[data[size - 1] % table.Fields().size()];
        if (field.FieldName().empty()) return 0;
        table.IndexFieldNames = field.FieldName();
        table.OpenSource(ledgerix::dbf::MemorySource(bytes), u"fuzz");
      }
      const std::vector<std::int32_t> records = Walk(table);
      const auto rows = static_cast<std::int32_t>(records.size());
      if (rows != table.RecordCount()) __builtin_trap();
      const std::uint32_t counted =
          data[4] | data[5] << 8 | data[6] << 16 | static_cast<std::uint32_t>(data[7]) << 24;
      if (static_cast<std::uint32_t>(rows + table.DeletedCount()) != counted) __builtin_trap();
      if (pass == 1) {
        ledgerix::TUniTable inMemory;
        inMemory.IndexFieldNames = table.IndexFieldNames;
        inMemory.OpenSource(ledgerix::dbf::MemorySource(bytes), u"fuzz");
        if (Walk(inMemory) != records) __builtin_trap();
      }
    } catch (const ledgerix::Error&) {
      return 0;
    }
  }
  return 0;
}
