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

// A table of the connection's directory, opened in ascending order of one column. Only a small
// index of the order is kept in memory (8 bytes a row; none when the file is already in order)
// and a window of records of bounded size; records are read from the file as the walk reaches
// them.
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

  TUniConnection* Connection() const { return connection_; }
  void SetConnection(TUniConnection* connection);

  // Opens the table and stands on its first row. Raises ledgerix::Error when not connected,
  // when the file is missing, unreadable or has no field list, or when the order column is
  // missing.
  void Open();
  // Opens a table from any source (a file outside a connection, bytes in memory).
  void OpenSource(std::unique_ptr<dbf::ByteSource> source, const std::u16string& name);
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

  void First();
  void Next();
  bool Eof() const { return eof_; }
  // The current row's record number in the file, counting from 1 with deleted records
  // included; 0 past the last row.
  std::int32_t RecNo() const;

 private:
  friend class TField;
  friend class TUniConnection;
  // The error of a record that cannot be read from the file.
  TableError CannotRead() const;
  void BuildOrder(int orderField);
  void Load(std::uint32_t slot);
  void LoadEmpty();
  // Stands on the row at that place of the order, bringing its window in when needed.
  void Show(std::uint32_t position);
  // Reads the rows of the order from first on into the window.
  void Gather(std::uint32_t first);
  // The next row's slot in file order from slot on, or end_.
  std::uint32_t LiveFrom(std::uint32_t slot);

  TUniConnection* connection_ = nullptr;
  std::unique_ptr<dbf::DbfFile> file_;
  std::u16string name_;
  std::vector<TField> fields_;
  std::string record_;             // blanks: the row past the last one
  const char* current_ = nullptr;  // the current row's bytes (record_ past the last row)
  std::uint32_t end_ = 0;          // the record slots the header counts
  // The slots in the order of the column (in the low 32 bits; the high ones hold a sort key
  // while the order is built); empty for file order.
  std::vector<std::uint64_t> order_;
  bool inFileOrder_ = true;
  std::uint32_t position_ = 0;  // slot (file order) or index into order_
  bool eof_ = true;
  std::int32_t rowCount_ = 0;
  std::int32_t deletedCount_ = 0;

  // A walk in the order of the column reads the rows a window at a time: the window's slots in
  // file order, reading through small gaps between them, so that the file is read in long runs
  // instead of one record at a time.
  std::vector<char> window_;  // the records of order_[windowFirst_ ...], in order
  std::uint32_t windowFirst_ = 0;
  std::uint32_t windowCount_ = 0;
  std::vector<std::uint64_t> gather_;  // the window's slots (high) and places in it (low)
  std::vector<char> run_;              // consecutive slots read at once
};

}  // namespace ledgerix
