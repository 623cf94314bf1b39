#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/types.h"
#include "dbf/dbf_file.h"
#include "dbf/field.h"
#include "dbf/memo_file.h"
#include "dbf/merge_ahead.h"
#include "dbf/record_sort.h"

namespace ledgerix {

class TUniTable;

// An error in the columns or the data of an open table (a column the table lacks, a record that
// cannot be read); it names the table.
class TableError : public Error {
 public:
  TableError(std::u16string table, std::u16string message)
      : Error(std::move(message)), table_(std::move(table)) {}
  const std::u16string& table() const { return table_; }

 private:
  std::u16string table_;
};

// A connection to a directory of dBase III tables. Disconnecting closes every table still open
// on it.
class TUniConnection {
 public:
  TUniConnection() = default;
  ~TUniConnection();
  TUniConnection(const TUniConnection&) = delete;
  TUniConnection& operator=(const TUniConnection&) = delete;

  // The directory of the tables.
  std::u16string Database;
  // Where the tables of the connection write the scratch files of a sort (see TUniTable).
  std::u16string ScratchDirectory;
  // The code page of the texts of tables whose header names none, set before they are opened.
  int DefaultCodePage = platform::kAnsiCodePage;

  // Connects to Database; raises ledgerix::Error when it names no directory.
  void Connect();
  // Closes the tables and drops the connection; nothing happens when not connected.
  void Disconnect();
  bool Connected() const { return connected_; }

  // The path of the table file of that name (extension ".dbf"), found whatever the letter case
  // of the file's name; raises ledgerix::Error when there is none.
  std::u16string TablePath(const std::u16string& tableName) const;

 private:
  friend class TUniTable;
  bool connected_ = false;
  std::u16string directory_;  // Database as it was when connecting
  std::vector<TUniTable*> tables_;
};

// A table of the connection's directory, opened in ascending order of one column. A file that
// is already in that order is walked as it lies. Any other is sorted with a fixed amount of
// memory (SortMemory): a table that fits in it is sorted in memory when it is opened; a larger
// one at the first step of the walk past its first row, through scratch files (see
// dbf::RecordSort), so that the caller can say where they go after opening the table. Memory
// does not grow with the rows.
class TUniTable {
 public:
  explicit TUniTable(TUniConnection* connection = nullptr, std::u16string tableName = {});
  ~TUniTable();
  TUniTable(const TUniTable&) = delete;
  TUniTable& operator=(const TUniTable&) = delete;

  // The file name without ".dbf".
  std::u16string TableName;
  // The column whose ascending order the rows follow (numbers and dates by value, texts by code
  // unit, unreadable values first, ties in file order); empty for file order.
  std::u16string IndexFieldNames;
  // The memory a sort of the rows takes, at most.
  std::size_t SortMemory = dbf::RecordSort::kDefaultMemory;
  // The directory of the scratch files of a sort; empty: the connection's ScratchDirectory, or
  // when that is empty too, the system's directory for temporary files. A scratch file that
  // cannot be made, written or read there raises TableError at the step of the walk that sorts.
  std::u16string ScratchDirectory;

  TUniConnection* Connection() const { return connection_; }
  void SetConnection(TUniConnection* connection);

  // Opens the table and stands on its first row. Raises ledgerix::Error when not connected,
  // when the file is missing, unreadable or has no field list, or when the order column is
  // missing. A table with memo columns needs its memo file beside it, of its name with ".dbt" or
  // ".fpt" (any letter case); dbf::TableDamage when it is missing or damaged.
  void Open();
  // Opens a table file outside a connection, with its memo file beside it, as Open does.
  void OpenFile(const std::u16string& path);
  // Opens a table from any source (a file outside a connection, bytes in memory), with the
  // source of its memo file and that file's name (which tells its format) when it has one.
  void OpenSource(std::unique_ptr<dbf::ByteSource> source, const std::u16string& name,
                  std::unique_ptr<dbf::ByteSource> memo = nullptr,
                  const std::u16string& memoName = {});
  // Closing a closed table does nothing.
  void Close();
  bool Active() const { return file_ != nullptr; }

  // Raises ledgerix::Error for a name the table lacks (or when it is closed).
  TField& FieldByName(std::u16string_view name);
  TField* FindField(std::u16string_view name);
  std::vector<TField>& Fields() { return fields_; }

  // Rows: records not marked deleted.
  std::int32_t RecordCount() const { return rowCount_; }
  std::int32_t DeletedCount() const { return deletedCount_; }
  int CodePage() const;
  // True when the table's header names the code page its texts were decoded through.
  bool NamesCodePage() const {
    return file_ != nullptr && dbf::CodePageOfLanguageDriver(file_->languageDriver()) != 0;
  }
  // True when the texts were decoded through a code page chosen for them, so that they hold the
  // letters themselves: the one the header names, or the connection's DefaultCodePage when it
  // is another than Windows-1250.
  bool DecodesLetters() const {
    return NamesCodePage() || (file_ != nullptr && file_->codePage() != platform::kAnsiCodePage);
  }

  void First();
  // Raises TableError when a record cannot be read or the rows cannot be sorted.
  void Next();
  bool Eof() const { return eof_; }
  // The current row's record number in the file, counting from 1 with deleted records
  // included; 0 past the last row.
  std::int32_t RecNo() const;
  // How the rows were last sorted (nothing while in file order or not yet sorted).
  dbf::RecordSort::Shape SortShape() const {
    return walk_ == Walk::kSorted ? sort_->shape() : dbf::RecordSort::Shape{};
  }

 private:
  friend class TField;
  friend class TUniConnection;
  // The table's name in errors.
  const std::u16string& Label() const { return TableName.empty() ? name_ : TableName; }
  // The error of a record that cannot be read from the file.
  TableError CannotRead() const;
  // Counts the rows, checks whether the file is in the order of the column and finds the first
  // row of that order; sorts a table that fits in memory.
  void BuildOrder(int orderField);
  // Sorts the rows (the first step past the first row of a table too large for memory).
  void SortRows();
  void Load(std::uint32_t slot);
  void LoadEmpty();
  // The sort's first or next row; false past the last one.
  bool SortStep(bool first);
  // Stands on the sort's current row, or past the last row.
  void ShowSorted(bool found);
  // The error of a sort that failed.
  TableError SortFailed(const Error& error) const;
  // The next row's slot in file order from slot on, or end_.
  std::uint32_t LiveFrom(std::uint32_t slot);

  // The memo text the current row's pointer `pointer` names, into `out`; false when it cannot be
  // read (see dbf::MemoFile::Read).
  bool ReadMemo(std::string_view pointer, std::string& out) const;

  TUniConnection* connection_ = nullptr;
  std::unique_ptr<dbf::DbfFile> file_;
  // The memo file, for tables with memo columns; read by whichever thread reads the fields.
  std::unique_ptr<dbf::MemoFile> memo_;
  std::u16string name_;
  std::vector<TField> fields_;
  std::string record_;             // blanks: the row past the last one
  const char* current_ = nullptr;  // the current row's bytes (record_ past the last row)
  std::uint32_t end_ = 0;          // the record slots the header counts
  // How the walk finds its rows: in file order; in the order of a column not yet sorted, of
  // which only the first row (first_) is known; or in sorted order.
  enum class Walk { kFileOrder, kFirstOnly, kSorted };
  Walk walk_ = Walk::kFileOrder;
  std::unique_ptr<dbf::ColumnOrder> order_;
  std::unique_ptr<dbf::RecordSort> sort_;
  // Merges the sort's scratch files ahead of the walk; it goes before the sort.
  std::unique_ptr<dbf::MergeAhead> ahead_;
  std::string first_;            // the first row of the order, while not yet sorted
  std::uint32_t firstSlot_ = 0;  // its slot
  std::uint32_t slot_ = 0;       // the current row's slot, in the order of a column
  std::uint32_t position_ = 0;   // slot (file order) or place in the order of a column
  bool eof_ = true;
  std::int32_t rowCount_ = 0;
  std::int32_t deletedCount_ = 0;
};

}  // namespace ledgerix
