#include "model/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "text/blanks.h"
#include "text/exact_number.h"

namespace meresszim {
namespace {

// Makes the locale's separator stand for a dot or a comma typed by the user: in a dot locale the
// first comma becomes the separator; in a comma locale a comma beside a dot is a thousands
// separator and is dropped, and the first dot becomes the separator.
std::string RewriteSeparators(std::string text, char decimalSeparator) {
  if (decimalSeparator == '.') {
    if (std::size_t comma = text.find(','); comma != std::string::npos) text[comma] = '.';
  } else if (decimalSeparator == ',') {
    const std::size_t comma = text.find(',');
    if (comma != std::string::npos && text.find('.') != std::string::npos) text.erase(comma, 1);
    if (std::size_t dot = text.find('.'); dot != std::string::npos) text[dot] = ',';
  }
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Consumes digits from the front of text; tells whether there was at least one.
bool TakeDigits(std::string_view& text) {
  std::size_t count = 0;
  while (count < text.size() && IsDigit(text[count])) ++count;
  text.remove_prefix(count);
  return count > 0;
}

bool TakeChar(std::string_view& text, auto accepts) {
  if (text.empty() || !accepts(text.front())) return false;
  text.remove_prefix(1);
  return true;
}

bool IsSign(char c) { return c == '+' || c == '-'; }

// The accepted form: optional sign, digits, optionally the separator and digits, optionally an
// exponent (e or E, optional sign, digits).
bool IsNumberForm(std::string_view text, char decimalSeparator) {
  TakeChar(text, IsSign);
  if (!TakeDigits(text)) return false;
  if (TakeChar(text, [=](char c) { return c == decimalSeparator; }) && !TakeDigits(text)) {
    return false;
  }
  if (TakeChar(text, [](char c) { return c == 'e' || c == 'E'; })) {
    TakeChar(text, IsSign);
    if (!TakeDigits(text)) return false;
  }
  return text.empty();
}

// Converts a text of the accepted form; nothing when the magnitude is beyond a double.
std::optional<double> ConvertNumberForm(std::string_view text, char decimalSeparator) {
  std::string plain(text.front() == '+' ? text.substr(1) : text);
  if (std::size_t separator = plain.find(decimalSeparator); separator != std::string::npos) {
    plain[separator] = '.';
  }
  const std::optional<double> value = NumberOfText(plain);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

// The 15 significant digits of a finite non-zero magnitude, without trailing zeros, and the
// decimal exponent of the first digit.
struct Digits {
  std::string digits;
  int exponent = 0;
};

Digits SignificantDigits(double magnitude) {
  const std::string text = RoundedText(magnitude, Notation::Scientific, 14);  // d.dddde±x
  const std::size_t e = text.find('e');
  Digits out;
  for (std::size_t i = 0; i < e; ++i) {
    if (text[i] != '.') out.digits += text[i];
  }
  out.digits.erase(out.digits.find_last_not_of('0') + 1);
  const std::size_t digits = text[e + 1] == '+' ? e + 2 : e + 1;
  std::from_chars(text.data() + digits, text.data() + text.size(), out.exponent);
  return out;
}

// Magnitudes from 1e-5 up to below 1e15 are written out; others in exponent form.
constexpr int kSmallestPlainExponent = -5;
constexpr int kLargestPlainExponent = 14;

std::string PlainText(const Digits& d, char decimalSeparator) {
  if (d.exponent < 0) {
    std::string text{'0', decimalSeparator};
    text.append(static_cast<std::size_t>(-d.exponent - 1), '0');
    return text + d.digits;
  }
  const std::size_t wholeCount = static_cast<std::size_t>(d.exponent) + 1;
  if (d.digits.size() <= wholeCount)
    return d.digits + std::string(wholeCount - d.digits.size(), '0');
  return d.digits.substr(0, wholeCount) + decimalSeparator + d.digits.substr(wholeCount);
}

std::string ExponentText(const Digits& d, char decimalSeparator) {
  std::string text = d.digits.substr(0, 1);
  if (d.digits.size() > 1) text += decimalSeparator + d.digits.substr(1);
  const int absExponent = std::abs(d.exponent);
  text += d.exponent < 0 ? "E-" : "E+";
  if (absExponent < 10) text += '0';
  return text + std::to_string(absExponent);
}

}  // namespace

char DecimalSeparatorFor(std::string_view localeSeparator) {
  const bool oneAscii =
      localeSeparator.size() == 1 && static_cast<unsigned char>(localeSeparator[0]) < 0x80;
  return oneAscii ? localeSeparator[0] : '.';
}

std::optional<double> ParseNumber(std::string_view text, char decimalSeparator) {
  const std::string rewritten = RewriteSeparators(std::string(text), decimalSeparator);
  const std::string_view trimmed = TrimBlanks(rewritten);
  if (!IsNumberForm(trimmed, decimalSeparator)) return std::nullopt;
  return ConvertNumberForm(trimmed, decimalSeparator);
}

std::string NumberText(double value, char decimalSeparator) {
  if (value == 0.0) return "0";  // -0 as well
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf");
  const Digits d = SignificantDigits(std::fabs(value));
  const bool plain = d.exponent >= kSmallestPlainExponent && d.exponent <= kLargestPlainExponent;
  const std::string text =
      plain ? PlainText(d, decimalSeparator) : ExponentText(d, decimalSeparator);
  return value < 0 ? "-" + text : text;
}

namespace {

// A number is read from its leading group of three digits: 1 234 567 from its "1" (egymillió).
bool ReadingStartsWithVowel(std::int64_t number) {
  if (number < 0) return false;  // "mínusz"
  std::int64_t group = number;
  while (group >= 1000) group /= 1000;
  return group == 1 || group == 5 || (group >= 50 && group <= 59) || (group >= 500 && group <= 599);
}

}  // namespace

std::string WithArticle(std::int64_t number, bool sentenceStart) {
  std::string article = ReadingStartsWithVowel(number) ? "az " : "a ";
  if (sentenceStart) article[0] = 'A';
  return article + std::to_string(number);
}

}  // namespace meresszim
