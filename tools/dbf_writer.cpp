/*
 * Builds dBase tables byte by byte and changes single values in finished ones. A table starts in
 * out_ as a header with a row count of 0; AddRow appends records behind it, and for a file the
 * buffer is emptied to disk as it fills. Finish must come last, since it adds the end mark and the
 * true count. ValueOffset and PatchValue find a field by computing its place from the column
 * widths, without parsing the header.
 */
#include "dbf_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace ledgerix::tools {

namespace {

// Low byte first, as the format wants: a header length of 129 is stored as 0x81 0x00. The bytes
// must already exist in `out`.
void Put16(std::string& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<char>(v & 0xFF);
  out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

constexpr std::size_t kFlushBytes = 1 << 20;

}  // namespace

DbfWriter::DbfWriter(std::vector<DbfColumn> columns, std::uint8_t languageDriver,
                     std::uint8_t version)
    : columns_(std::move(columns)), languageDriver_(languageDriver), version_(version) {
  // The length starts at 1 for the deletion flag, so columns of 5 and 8 give records of 14 bytes.
  // Header stores this sum and must come after the loop.
  for (const DbfColumn& c : columns_) recordLength_ += static_cast<std::size_t>(c.length);
  Header(out_);
}

DbfWriter::DbfWriter(std::vector<DbfColumn> columns, const std::string& path,
                     std::uint8_t languageDriver, std::uint8_t version)
    : DbfWriter(std::move(columns), languageDriver, version) {
  path_ = path;
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) throw std::runtime_error("cannot create " + path);
}

DbfWriter::~DbfWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

// Run again by Finish, it gives the same length as the first time, so the new header covers the
// old one exactly. Bytes not set below stay zero.
void DbfWriter::Header(std::string& out) const {
  out.assign(HeaderLength(), '\0');
  out[0] = static_cast<char>(version_);
  out[1] = 124;  // last update 2024-01-01
  out[2] = 1;
  out[3] = 1;
  Put32(out, 4, rows_);
  Put16(out, 8, static_cast<std::uint32_t>(HeaderLength()));
  Put16(out, 10, static_cast<std::uint32_t>(recordLength_));
  out[29] = static_cast<char>(languageDriver_);
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const DbfColumn& c = columns_[i];
    const std::size_t at = 32 + 32 * i;
    // At most 10 bytes are copied, so the eleventh stays zero and ends the name.
    std::memcpy(out.data() + at, c.name.data(), std::min<std::size_t>(c.name.size(), 10));
    out[at + 11] = c.type;
    out[at + 16] = static_cast<char>(c.length & 0xFF);
    out[at + 17] = static_cast<char>(c.decimals & 0xFF);
  }
  out[HeaderLength() - 1] = 0x0D;
}

void DbfWriter::AddRow(const std::vector<std::string>& values, bool deleted) {
  out_.push_back(deleted ? '*' : ' ');
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const DbfColumn& c = columns_[i];
    const auto width = static_cast<std::size_t>(c.length);
    const std::string empty;
    const std::string& v = i < values.size() ? values[i] : empty;
    const std::size_t n = std::min(v.size(), width);
    const bool right = c.type == 'N' || c.type == 'F';
    if (right) out_.append(width - n, ' ');
    out_.append(v, 0, n);
    if (!right) out_.append(width - n, ' ');
  }
  ++rows_;
  // Checked between records, so out_ can pass the limit by part of a record. A table in memory is
  // never flushed and keeps its header at the front of out_.
  if (file_ != nullptr && out_.size() >= kFlushBytes) Flush();
}

void DbfWriter::Flush() {
  if (std::fwrite(out_.data(), 1, out_.size(), file_) != out_.size())
    throw std::runtime_error("cannot write " + path_);
  out_.clear();
}

std::string DbfWriter::Finish() {
  out_.push_back(0x1A);
  if (file_ == nullptr) {
    // The header is still in out_, so the count is patched in place. The table is then moved out,
    // which ends the use of this writer.
    Put32(out_, 4, rows_);
    return std::move(out_);
  }
  Flush();
  std::string header;
  Header(header);
  // The header may have left the buffer long ago, so it is written anew over the start of the
  // file. The result of fclose counts too, as buffered bytes may fail to reach the disk only then.
  if (std::fseek(file_, 0, SEEK_SET) != 0 ||
      std::fwrite(header.data(), 1, header.size(), file_) != header.size() ||
      std::fclose(file_) != 0) {
    file_ = nullptr;
    throw std::runtime_error("cannot write " + path_);
  }
  file_ = nullptr;
  return {};
}

std::string DbfWriter::Number(std::int64_t units, int decimals) {
  const bool negative = units < 0;
  // Negating as unsigned keeps the lowest int64 value from overflowing.
  std::string digits = std::to_string(negative ? -static_cast<unsigned long long>(units)
                                               : static_cast<unsigned long long>(units));
  if (decimals > 0) {
    // Zeros are added until one digit stands before the point: 5 with two decimals becomes 005,
    // then 0.05.
    if (digits.size() <= static_cast<std::size_t>(decimals))
      digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
  }
  return negative ? "-" + digits : digits;
}

std::string DbfWriter::Date(int year, int month, int day) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", year, month, day);
  return buf;
}

void WriteTable(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot create " + path);
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose is tested first so that the file is closed even after a short write.
  if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + path);
}

std::size_t ValueOffset(const std::vector<DbfColumn>& columns, std::size_t record,
                        const std::string& column) {
  const DbfWriter layout(columns);
  // Records count from 1, and the final 1 skips the deletion flag. With columns of 5 and 8, the
  // header takes 97 bytes and a record 14, so the second column of record 2 lies at 97 + 14 + 1 +
  // 5 = 117.
  std::size_t at = layout.HeaderLength() + (record - 1) * layout.RecordLength() + 1;
  for (const DbfColumn& c : columns) {
    if (c.name == column) return at;
    at += static_cast<std::size_t>(c.length);
  }
  throw std::runtime_error("no column " + column);
}

void PatchValue(const std::string& path, const std::vector<DbfColumn>& columns, std::size_t record,
                const std::string& column, const std::string& value) {
  std::string bytes;
  {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) throw std::runtime_error("cannot open " + path);
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
      bytes.append(buffer, got);
    std::fclose(f);
  }
  for (const DbfColumn& c : columns) {
    if (c.name != column) continue;
    const auto width = static_cast<std::size_t>(c.length);
    // A longer value would shift every byte after the field, so it is refused, not cut as in
    // AddRow.
    if (value.size() > width) throw std::runtime_error("too long for " + column);
    const std::string blanks(width - value.size(), ' ');
    bytes.replace(ValueOffset(columns, record, column), width,
                  c.type == 'N' ? blanks + value : value + blanks);
  }
  WriteTable(path, bytes);
}

}  // namespace ledgerix::tools
