// dbfdump FILE [ORDER_COLUMN]: prints what the converter reads from one dBase table, as JSON
// lines in UTF-8. The first line describes the table; each further line is one row, in file
// order or in the order of ORDER_COLUMN.
#include <cstdio>
#include <string>

#include "base/error.h"
#include "base/unicode.h"
#include "dbf/table.h"

namespace {

using ledgerix::TField;
using ledgerix::TUniTable;

void JsonString(std::string& out, const std::u16string& text) {
  out.push_back('"');
  for (const char c : ledgerix::Utf16ToUtf8(text)) {
    // Where `char` is signed, a UTF-8 byte from 0x80 up would be negative, pass the `b < 0x20`
    // test and be escaped like a control byte.
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (b < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", b);
      out += buf;
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

// Numbers and dates come out as quoted text from `AsString`, not as JSON numbers. Character fields
// and types not listed here are written without asking `IsNull`, so they never give `null`.
void JsonValue(std::string& out, const TField& field) {
  switch (field.DataType()) {
    case 'C':
      JsonString(out, field.AsString());
      break;
    case 'N':
    case 'F':
    case 'D':
    case 'Y':
    case 'I':
    case 'B':
    case 'T':
      if (field.IsNull()) {
        out += "null";
      } else {
        JsonString(out, field.AsString());
      }
      break;
    case 'L':
      out += field.IsNull() ? "null" : (field.AsBoolean() ? "true" : "false");
      break;
    default:
      JsonString(out, field.AsString());
      break;
  }
}

// Lets rows pile up to 64 KiB before one `fwrite`. The last call in `main` passes `force` because
// the loop can end with a part-filled buffer.
void Write(std::string& out, bool force) {
  if (!force && out.size() < (1 << 16)) return;
  std::fwrite(out.data(), 1, out.size(), stdout);
  out.clear();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: dbfdump FILE [ORDER_COLUMN]\n");
    return 2;
  }
  const std::u16string path = ledgerix::Utf8ToUtf16(argv[1]);
  TUniTable table;
  try {
    if (argc == 3) table.IndexFieldNames = ledgerix::Utf8ToUtf16(argv[2]);
    table.OpenFile(path);

    std::string out = "{\"fields\":[";
    bool first = true;
    for (const TField& f : table.Fields()) {
      if (!first) out.push_back(',');
      first = false;
      out += "{\"name\":";
      JsonString(out, f.FieldName());
      out += ",\"type\":";
      // The cast keeps a type byte above 0x7F from being sign-extended when it is widened to
      // UTF-16.
      JsonString(out, std::u16string(1, static_cast<unsigned char>(f.DataType())));
      out += ",\"length\":" + std::to_string(f.Size()) +
             ",\"decimals\":" + std::to_string(f.Decimals()) + "}";
    }
    out += "],\"codepage\":" + std::to_string(table.CodePage()) +
           ",\"rows\":" + std::to_string(table.RecordCount()) +
           ",\"deleted\":" + std::to_string(table.DeletedCount()) + "}\n";
    // The table's description is still in `out` here; it leaves with the first rows, or by the
    // forced write when there are none.
    for (table.First(); !table.Eof(); table.Next()) {
      out.push_back('[');
      first = true;
      for (const TField& f : table.Fields()) {
        if (!first) out.push_back(',');
        first = false;
        JsonValue(out, f);
      }
      out += "]\n";
      Write(out, false);
    }
    Write(out, true);
    return std::fflush(stdout) == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dbfdump: %s\n", e.what());
    return 1;
  }
}
