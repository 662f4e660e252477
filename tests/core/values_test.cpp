// Value formats: the shared cases of tests/vectors/values.json (the
// interface's tests run them too, and alone the groups of its input typing:
// date mask, typing checks, number inputs), plus the parts only the native
// side has.

#include "core/amounts.h"
#include "core/countries.h"
#include "core/dates.h"
#include "core/numbers.h"
#include "core/organisation_settings.h"

#include "support/vectors.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <climits>
#include <ctime>
#include <fstream>
#include <map>

namespace lexora::core {
namespace {

using nlohmann::json;

// Every ValueVectors test reads its cases from one named group of values.json through the shared
// loader, so both sides check the same data.
const json& valuesGroup(const char* name) { return testing::vectorGroup("values.json", name); }

// A missing "value" member stands for a missing stored value.
json storedValue(const json& testCase) { return testCase.value("value", json()); }

// A null expectation becomes an empty optional, so cases where readNumber must fail compare
// against std::nullopt; any other expected value must be a JSON number, or get<double> throws.
std::optional<double> optionalNumber(const json& value) {
  if (value.is_null()) return std::nullopt;
  return value.get<double>();
}

TEST(ValueVectors, ValidateDate) {
  for (const json& c : valuesGroup("validateDate")) {
    SCOPED_TRACE(c.dump());
    const DateValidation result = validateDate(c.at("input").get<std::string>());
    EXPECT_EQ(result.valid, c.at("valid").get<bool>());
    // Both members default to empty text when a case omits them, so a valid case must give no
    // message and an invalid one no ISO form.
    EXPECT_EQ(result.iso, c.value("iso", ""));
    EXPECT_EQ(result.message, c.value("message", ""));
  }
}

TEST(ValueVectors, FormatAmount) {
  for (const json& c : valuesGroup("formatAmount")) {
    SCOPED_TRACE(c.dump());
    // Cases without a currency member test the one-argument overload of formatAmount.
    const std::string formatted = c.contains("currency")
                                      ? formatAmount(c.at("value"), c.at("currency").get<std::string>())
                                      : formatAmount(c.at("value"));
    EXPECT_EQ(formatted, c.at("expected").get<std::string>());
  }
}

TEST(ValueVectors, IsAmountField) {
  for (const json& c : valuesGroup("isAmountField")) {
    SCOPED_TRACE(c.dump());
    // The type arrives as a JSON name and is turned into a field type by the support helper before
    // the call.
    EXPECT_EQ(isAmountField(c.at("key").get<std::string>(), testing::fieldTypeNamed(c.at("type"))), c.at("expected").get<bool>());
  }
}

TEST(ValueVectors, DisplayValue) {
  for (const json& c : valuesGroup("displayValue")) {
    SCOPED_TRACE(c.dump());
    const std::string key = c.at("field").at("cle").get<std::string>();
    // Only the key and type are set; every other FieldDefinition member keeps its default.
    FieldDefinition field;
    field.cle = key;
    field.type = testing::fieldTypeNamed(c.at("field").at("type"));
    EXPECT_EQ(displayValue(field, storedValue(c), c.at("currency").get<std::string>()),
              c.at("expected").get<std::string>());
  }
}

TEST(ValueVectors, ReadNumber) {
  for (const json& c : valuesGroup("readNumber")) {
    SCOPED_TRACE(c.dump());
    // Comparing optionals checks both that a number was read and its value; a null expectation
    // requires that nothing was read.
    EXPECT_EQ(readNumber(c.at("value")), optionalNumber(c.at("expected")));
  }
}

// One JSON row fixes every stored member of a country and also the option label and header text
// built from it.
void expectCountry(const Country& country, const json& row) {
  EXPECT_EQ(country.nom, row.at("nom").get<std::string>());
  EXPECT_EQ(country.code, row.at("code").get<std::string>());
  EXPECT_EQ(country.indicatif, row.at("indicatif").get<std::string>());
  EXPECT_EQ(country.devise, row.at("devise").get<std::string>());
  EXPECT_EQ(country.deviseAffichee, row.at("deviseAffichee").get<std::string>());
  EXPECT_EQ(countryOptionLabel(country), row.at("label").get<std::string>());
  EXPECT_EQ(countryHeader(country), row.at("mentionsDroite").get<std::string>());
}

TEST(ValueVectors, CountriesInOrder) {
  const json& rows = valuesGroup("countries");
  // The sizes are asserted first so indexing countries() by row position cannot run past its end;
  // the list's order is part of what is checked.
  ASSERT_EQ(countries().size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].dump());
    expectCountry(countries()[i], rows[i]);
  }
}

TEST(ValueVectors, CountryByCode) {
  for (const json& c : valuesGroup("countryByCode")) {
    SCOPED_TRACE(c.dump());
    expectCountry(countryByCode(c.at("code").get<std::string>()), c.at("expected"));
  }
}

// Only JSON numbers and texts carry numbers: JavaScript's Number(true) == 1
// must not turn a flag into an amount.
TEST(Numbers, ReadNumberRefusesOtherJsonKinds) {
  for (const json& value : {json(true), json(false), json::array(), json::array({5}), json::object()}) {
    SCOPED_TRACE(value.dump());
    EXPECT_EQ(readNumber(value), std::nullopt);
  }
}

TEST(Numbers, ReadNumberKeepsToFiniteDoubles) {
  // Out-of-range texts fail rather than becoming infinities, one that underflows reads as zero,
  // and hexadecimal and the word Infinity are refused.
  EXPECT_EQ(readNumber(json("1e400")), std::nullopt);
  EXPECT_EQ(readNumber(json("-1e400")), std::nullopt);
  EXPECT_EQ(readNumber(json("1e-400")), 0.0);
  EXPECT_EQ(readNumber(json("0x10")), std::nullopt);
  EXPECT_EQ(readNumber(json("Infinity")), std::nullopt);
}

TEST(Numbers, RoundHalfUp) {
  const std::vector<std::pair<double, double>> cases = {
      {-1500.5, -1500}, {1500.5, 1501}, {2.5, 3}, {-2.5, -2}, {-2.6, -3}, {0.49999999999999994, 0}, {7, 7}};
  for (const auto& [input, expected] : cases) EXPECT_EQ(roundHalfUp(input), expected) << input;
}

TEST(Numbers, GroupThousands) {
  // LLONG_MIN is included because negating it overflows a long long, the edge case for any sign
  // handling.
  const std::vector<std::pair<long long, std::string>> cases = {
      {0, "0"},          {7, "7"},           {999, "999"},         {1000, "1 000"},
      {-1000, "-1 000"}, {123456, "123 456"}, {1234567, "1 234 567"},
      {LLONG_MIN, "-9 223 372 036 854 775 808"}};
  for (const auto& [input, expected] : cases) EXPECT_EQ(groupThousands(input), expected) << input;
}

TEST(Numbers, GroupWholeNumberDropsTheFraction) {
  // The fraction is cut toward zero on both signs, and 1e22, beyond the long long range, must
  // still be grouped digit for digit.
  EXPECT_EQ(groupWholeNumber(1234.9), "1 234");
  EXPECT_EQ(groupWholeNumber(-1234.9), "-1 234");
  EXPECT_EQ(groupWholeNumber(1e22), "10 000 000 000 000 000 000 000");
}

TEST(Numbers, NumberToTextWritesLikeTheInterface) {
  // Expected texts follow JavaScript's number-to-string rules: negative zero prints as 0, whole
  // numbers print plainly up to 1e20 and in exponent form from 1e21, and values below 1e-6 use
  // exponent form such as 1.5e-7.
  const std::vector<std::pair<double, std::string>> cases = {
      {0, "0"},         {-0.0, "0"},          {42, "42"},           {-1500.5, "-1500.5"},
      {0.1, "0.1"},     {1e6, "1000000"},     {1e20, "100000000000000000000"},
      {1e21, "1e+21"},  {1.5e-7, "1.5e-7"},   {0.000001, "0.000001"}, {123.456, "123.456"}};
  for (const auto& [input, expected] : cases) EXPECT_EQ(numberToText(input), expected) << input;
}

// The local calendar, whatever the machine's time zone: build the instant from local fields.
TEST(Dates, BusinessDateUsesTheLocalCalendar) {
  const std::vector<std::tuple<int, int, int, std::string>> cases = {
      {2026, 11, 20, "20/11/2026"}, {1999, 1, 5, "05/01/1999"}, {2028, 2, 29, "29/02/2028"}};
  for (const auto& [year, month, day, expected] : cases) {
    // Hours 0 and 23 sit at either end of the day, where reading the instant in UTC instead of
    // local time could land on the neighbouring date.
    for (int hour : {0, 23}) {
      std::tm local{};
      local.tm_year = year - 1900;
      local.tm_mon = month - 1;
      local.tm_mday = day;
      local.tm_hour = hour;
      local.tm_min = 30;
      // A value of -1 lets mktime decide whether summer time applies on that date, so the hour
      // stays as written.
      local.tm_isdst = -1;
      EXPECT_EQ(businessDate(std::chrono::system_clock::from_time_t(std::mktime(&local))), expected) << hour;
    }
  }
}

}  // namespace
}  // namespace lexora::core
