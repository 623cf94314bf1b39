// The tables copied from the schemas compiled into the program, held to them: the titles of the
// rows' columns, and the revenue record's rates.
#include "app/column_titles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "inspect/file_check.h"
#include "xml/embedded_schemas.h"

namespace ledgerix {
namespace {

// The schema of each variant, and the name of its rows.
struct Schema {
  int variant;
  const char* file;
  const char* rows;
};
constexpr Schema kSchemas[] = {
    {1, "Schemat_JPK_PKPIR_v1-0.xsd", "PKPIRWiersz"},
    {2, "Schemat_JPK_PKPIR(2)_v1-0.xsd", "PKPIRWiersz"},
    {3, "Schemat_JPK_PKPIR(3)_v1-0.xsd", "PKPIRWiersz"},
    {kRevenueRecordVariant, "Schemat_JPK_EWP(4)_v1-0.xsd", "EWPWiersz"},
};

// The embedded schema, parsed.
void Load(const char* file, pugi::xml_document& doc) {
  const schemas::EmbeddedFile* embedded = schemas::FindFile(file);
  ASSERT_NE(embedded, nullptr) << file;
  const std::string_view bytes = embedded->bytes();
  ASSERT_TRUE(doc.load_buffer(bytes.data(), bytes.size())) << file;
}

// The element declared with that name, anywhere in the schema.
pugi::xml_node Declaration(const pugi::xml_document& doc, const char* name) {
  return doc.find_node([&](pugi::xml_node node) {
    return std::strcmp(node.name(), "xsd:element") == 0 &&
           std::strcmp(node.attribute("name").value(), name) == 0;
  });
}

// The title the documentation gives by the rule the table states: white space collapsed (a line
// break before a hyphen joins the word it splits), the book's group left out and the first letter
// capitalised, and of a documentation that explains in sentences only its head.
std::string TitleOf(std::string documentation) {
  std::string text;
  for (std::size_t i = 0; i < documentation.size(); ++i) {
    const char c = documentation[i];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
      text += c;
      continue;
    }
    bool lineBreak = false;
    std::size_t end = i;
    for (; end < documentation.size() && std::strchr(" \t\n\r", documentation[end]) != nullptr;
         ++end) {
      lineBreak = lineBreak || documentation[end] == '\n';
    }
    const bool joins = lineBreak && end < documentation.size() && documentation[end] == '-';
    if (!joins && !text.empty() && end < documentation.size()) text += ' ';
    i = end - 1;
  }
  for (const char* group : {"Przychód - ", "Wydatki (koszty) - "}) {
    if (text.starts_with(group)) {
      text.erase(0, std::strlen(group));
      EXPECT_TRUE(text[0] >= 'a' && text[0] <= 'z') << text;
      text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
  }
  if (text.size() > 200) text.resize(text.find(" - "));
  return text;
}

// Every element "K_..." of every variant's rows has its title in the table, as its documentation
// gives it, and the table has no other.
TEST(ColumnTitles, AreTheSchemasOwnDocumentation) {
  std::vector<std::pair<int, std::string>> fromSchemas;
  for (const Schema& schema : kSchemas) {
    SCOPED_TRACE(schema.file);
    pugi::xml_document doc;
    Load(schema.file, doc);
    const pugi::xml_node rows = Declaration(doc, schema.rows);
    ASSERT_TRUE(rows);
    int count = 0;
    for (const pugi::xpath_node& found :
         rows.select_nodes(".//xsd:element[starts-with(@name,'K_')]")) {
      const pugi::xml_node element = found.node();
      const std::string name = element.attribute("name").value();
      const std::string documentation =
          element.child("xsd:annotation").child("xsd:documentation").text().get();
      ASSERT_FALSE(documentation.empty()) << name;
      EXPECT_EQ(ColumnTitleOf(schema.variant, name), TitleOf(documentation)) << name;
      fromSchemas.emplace_back(schema.variant, name);
      ++count;
    }
    EXPECT_GE(count, 10);
  }
  std::vector<std::pair<int, std::string>> inTable;
  for (const ColumnTitle& title : ColumnTitles())
    inTable.emplace_back(title.variant, std::string(title.element));
  EXPECT_EQ(inTable, fromSchemas);
}

TEST(ColumnTitles, TheBooksNamesOfTheColumns) {
  const struct Case {
    int variant;
    const char* element;
    const char* title;
  } cases[] = {
      {1, "K_7", "Wartość sprzedanych towarów i usług"},
      {2, "K_14", "Razem wydatki (12+13)"},
      {2, "K_16A",
       "Koszty działalności badawczo-rozwojowej, o których mowa w art. 26e ustawy o podatku "
       "dochodowym - opis kosztu"},
      {3, "K_9", "Razem przychód w PLN (K_7 + K_8)"},
      {kRevenueRecordVariant, "K_8", "Kwota przychodu w PLN"},
      {kRevenueRecordVariant, "K_10", "Uwagi"},
      {kRevenueRecordVariant, "K_16B", ""},
      {3, "SumaPrzychodow", ""},
      {0, "K_7", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    EXPECT_EQ(ColumnTitleOf(c.variant, c.element), c.title);
  }
}

// The rates the check gathers the revenue by are the schema's list, in its order.
TEST(RevenueRates, AreTheSchemasList) {
  pugi::xml_document doc;
  Load("Schemat_JPK_EWP(4)_v1-0.xsd", doc);
  const pugi::xml_node type = doc.find_node([](pugi::xml_node node) {
    return std::strcmp(node.name(), "xsd:simpleType") == 0 &&
           std::strcmp(node.attribute("name").value(), "TStawkaPodatku") == 0;
  });
  ASSERT_TRUE(type);
  std::vector<std::string> listed;
  for (const pugi::xpath_node& value : type.select_nodes(".//xsd:enumeration"))
    listed.emplace_back(value.node().attribute("value").value());
  std::vector<std::string> known;
  for (const RevenueRate& rate : kRevenueRates) {
    known.emplace_back(rate.text);
    // The basis points are the rate's per cent times a hundred. Built by appending: GCC 12 at
    // -O3 warns wrongly on a literal added to a temporary text.
    std::string text = std::to_string(rate.basisPoints / 100);
    if (rate.basisPoints % 100 != 0) {
      text.push_back('.');
      text.append(std::to_string(rate.basisPoints % 100 / 10));
    }
    EXPECT_EQ(text, rate.text);
  }
  EXPECT_EQ(known, listed);
}

}  // namespace
}  // namespace ledgerix
