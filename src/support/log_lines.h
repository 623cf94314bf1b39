#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ledgerix {

// The text of the run log and the error summary: their lines as bytes and back, and the lines
// of a description.

// How a text file holds its text: the callers' code page, or the form of Unicode its byte-order
// mark names.
enum class Kodowanie { kAnsi, kUtf8, kUtf16LE, kUtf16BE };
// The encoding of a file that begins with `poczatek` (its first three bytes suffice), and the
// length of its mark.
Kodowanie KodowanieZnacznika(std::string_view poczatek);
std::size_t DlugoscZnacznika(Kodowanie kodowanie);
// Whether the file's bytes end with a line end (CR or LF) in that encoding.
bool KonczySieLinia(std::string_view koniec, Kodowanie kodowanie);

// Lines of a text file in the callers' code page, or in the encoding given, each ended by CR LF.
std::string ZakodujLinie(const std::vector<std::u16string>& lines);
std::string ZakodujLinie(const std::vector<std::u16string>& lines, Kodowanie kodowanie);
// Splits a text file into lines (CR LF, LF or CR); a byte-order mark decides the encoding,
// otherwise the callers' code page.
std::vector<std::u16string> OdkodujLinie(const std::string& bytes);

// The lines of an entry's description: "|" starts a new line, and a description that ends with
// "|" ends with an empty line. A control character starts none: each line shows it as
// ZnakiSterujaceWidoczne does (a line feed as "\x0A"), so that whatever a description quotes (a
// parameter, a path, a value of a table or of a document) the entry keeps its lines.
std::vector<std::u16string> CzesciOpisu(const std::u16string& opis);

}  // namespace ledgerix
