#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dbf/dbf_file.h"

namespace ledgerix::dbf {

// The memo file of a table: the texts of its memo columns ("M"), kept in blocks that the records
// point to. dBase III and dBase IV (.dbt) and FoxPro (.fpt) files. Nothing in the file is
// trusted: the header is checked when the file is opened, and each block, and the length it
// claims, when it is read.
class MemoFile {
 public:
  enum class Format {
    kDbase,   // .dbt: dBase III blocks of text ended by 0x1A, or dBase IV blocks with a length
    kFoxPro,  // .fpt: blocks with a type and a length, big-endian
  };
  static constexpr std::uint32_t kHeaderLength = 512;

  // `dBase3` (a table of version 0x83): blocks of 512 bytes whatever the header says. Raises
  // TableDamage naming `table` when the file is shorter than its header or names no block size.
  MemoFile(std::unique_ptr<ByteSource> source, Format format, bool dBase3,
           const std::u16string& table);

  // The memo a record's pointer names: for a pointer of 10 bytes its decimal digits (blanks
  // around them), for one of 4 bytes a little-endian number. Blank, or 0, is no memo: `out`
  // empty. False, with `out` empty, when the pointer cannot be read or names no block of the
  // file, or the block's length runs past its end.
  bool Read(std::string_view pointer, std::string& out);

 private:
  bool ReadBlock(std::uint64_t block, std::string& out);

  std::unique_ptr<ByteSource> source_;
  Format format_;
  std::uint64_t size_ = 0;
  std::uint32_t blockSize_ = kHeaderLength;
};

// The format of a memo file by its name's extension: ".fpt" (any letter case) is FoxPro's.
MemoFile::Format MemoFormatOf(std::u16string_view fileName);

}  // namespace ledgerix::dbf
