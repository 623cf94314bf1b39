#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ledgerix::tools {

struct DbfColumn {
  std::string name;  // up to 10 characters
  char type = 'C';
  int length = 1;
  int decimals = 0;
};

// Writes a dBase III table: the 32-byte header, the field list ended by 0x0D, fixed-length
// records with the deletion flag, and the end mark 0x1A. The table goes to memory, or to a
// file as it is written (the record count is filled in by Finish).
class DbfWriter {
 public:
  explicit DbfWriter(std::vector<DbfColumn> columns, std::uint8_t languageDriver = 0,
                     std::uint8_t version = 0x03);
  // Streams to the file; throws std::runtime_error when it cannot be written.
  DbfWriter(std::vector<DbfColumn> columns, const std::string& path,
            std::uint8_t languageDriver = 0, std::uint8_t version = 0x03);
  ~DbfWriter();
  DbfWriter(const DbfWriter&) = delete;
  DbfWriter& operator=(const DbfWriter&) = delete;

  // One record; values are the bytes to store, one per column (missing ones are blank). A shorter
  // value is padded with blanks (numbers on the left, everything else on the right); a longer
  // one is cut to the field's length.
  void AddRow(const std::vector<std::string>& values, bool deleted = false);

  // Writes the end mark and the record count. In memory, returns the whole table; for a file,
  // closes it and returns nothing.
  std::string Finish();

  std::size_t HeaderLength() const { return 32 + 32 * columns_.size() + 1; }
  std::size_t RecordLength() const { return recordLength_; }
  std::uint32_t Rows() const { return rows_; }

  // Stored forms of values.
  static std::string Number(std::int64_t units, int decimals);  // units of 10^-decimals
  static std::string Date(int year, int month, int day);        // YYYYMMDD

 private:
  void Header(std::string& out) const;
  void Flush();

  std::vector<DbfColumn> columns_;
  std::uint8_t languageDriver_;
  std::uint8_t version_;
  std::size_t recordLength_ = 1;
  std::uint32_t rows_ = 0;
  std::string out_;
  std::FILE* file_ = nullptr;
  std::string path_;
};

// Writes a whole table to a file at once.
void WriteTable(const std::string& path, const std::string& bytes);

// Where the value of `column` of record `record` (from 1) lies in a table of these columns.
std::size_t ValueOffset(const std::vector<DbfColumn>& columns, std::size_t record,
                        const std::string& column);
// Replaces that value in the table file at `path`: `value` fills the field, blanks before it in
// a number column and after it in any other.
void PatchValue(const std::string& path, const std::vector<DbfColumn>& columns, std::size_t record,
                const std::string& column, const std::string& value);

}  // namespace ledgerix::tools
