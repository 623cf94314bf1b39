#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "platform/codepage.h"

namespace ledgerix::dbf {

// A table whose header and bytes disagree about what its records are (or that is no table at
// all); reason() says how, in plain words.
class TableDamage : public Error {
 public:
  TableDamage(const std::u16string& table, std::u16string reason)
      : Error(u"Table " + table + u": " + reason), reason_(std::move(reason)) {}
  const std::u16string& reason() const { return reason_; }

 private:
  std::u16string reason_;
};

// Where the bytes of a table come from: a file, or memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Reads up to size bytes at offset; returns how many were read.
  virtual std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) = 0;
};

// A table file; nullptr when it is missing, not a regular file or cannot be read.
std::unique_ptr<ByteSource> OpenFileSource(const std::u16string& path);
// Bytes held by the caller, who keeps them alive as long as the source.
std::unique_ptr<ByteSource> MemorySource(std::string_view bytes);

// The code page a dBase language-driver byte names, or 0 when it names none that can be decoded.
int CodePageOfLanguageDriver(std::uint8_t languageDriver);

// The first byte of a record slot: the deletion flag of a deleted record, or the end mark that
// follows the last record.
constexpr char kDeletedMark = '*';
constexpr char kEndMark = 0x1A;

struct FieldInfo {
  std::u16string name;       // cut at the first NUL, trailing blanks removed
  char type = 'C';           // the type letter as stored
  std::uint32_t offset = 0;  // from the start of the record (the deletion flag is byte 0)
  std::uint32_t length = 0;
  std::uint8_t decimals = 0;
};

// The layout of a dBase table and access to its record slots. The header must agree with the
// bytes: the header length lies inside the file, every field has bytes, the fields fill the
// record length exactly, and the file holds every record the header counts (bytes after them
// are ignored). Raises TableDamage otherwise.
class DbfFile {
 public:
  // name is used in error messages; the texts of a table whose header names no code page are in
  // defaultCodePage.
  DbfFile(std::unique_ptr<ByteSource> source, const std::u16string& name,
          int defaultCodePage = platform::kAnsiCodePage);

  const std::vector<FieldInfo>& fields() const { return fields_; }
  // The index of a field, letter case ignored; -1 when the table has none of that name.
  int FieldIndex(std::u16string_view name) const;

  std::uint8_t version() const { return version_; }
  std::uint8_t languageDriver() const { return languageDriver_; }
  // The code page of the table's texts: the one the language driver names, else the default
  // given when it was opened.
  int codePage() const { return codePage_; }
  std::uint32_t recordLength() const { return recordLength_; }
  // The records the header counts, deleted ones included; the file holds all of them.
  std::uint32_t slotCount() const { return slotCount_; }

  // The bytes of one record slot (recordLength() of them), valid until the next call; nullptr
  // when the slot cannot be read. Reading slots in ascending order reads the file in large
  // blocks.
  const char* Record(std::uint32_t slot);
  // Reads count consecutive slots from first into out (count * recordLength() bytes); false
  // unless all of them could be read.
  bool ReadSlots(std::uint32_t first, std::uint32_t count, char* out);

 private:
  std::unique_ptr<ByteSource> source_;
  std::vector<FieldInfo> fields_;
  std::uint8_t version_ = 0;
  std::uint8_t languageDriver_ = 0;
  int codePage_ = 0;
  std::uint64_t dataStart_ = 0;
  std::uint32_t recordLength_ = 1;
  std::uint32_t slotCount_ = 0;

  std::vector<char> buffer_;       // a block of consecutive slots
  std::uint32_t bufferFirst_ = 0;  // the first slot held
  std::uint32_t bufferCount_ = 0;  // how many slots are held
  std::uint32_t lastSlot_ = UINT32_MAX;
};

}  // namespace ledgerix::dbf
