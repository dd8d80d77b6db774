#pragma once
// Small operations on 8-bit strings. "NoCase" folds only ASCII A-Z.
#include <string>
#include <string_view>

// Removes every leading '!'; returns how many were removed.
int TrimLeadingBang(std::string& s);
// True when s holds '.', '[' or ']'.
bool ContainsPathChars(const std::string& s);
bool StartsWith(std::string_view s, std::string_view prefix);
bool EndsWith(const std::string& s, const std::string& suffix);
bool EndsWithNoCase(const std::string& s, const std::string& suffix);
// The text between the first '(' and the first ')' after it; empty when missing.
std::string ExtractParenthesized(const std::string& s);
// Cuts s before the first c; returns the number of characters removed.
int TruncateAtChar(std::string& s, char c);

// Replaces every occurrence left to right, resuming after the inserted text.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to);
char ToLowerAscii(char c);
std::string ToLowerAscii(std::string s);

// Reads the leading decimal digits of `text` (after an optional sign) the way a
// C decimal conversion does, but saturates at the int range instead of
// overflowing. Text without digits reads 0.
int ParseLeadingInt(const char* text);
// The same, but false (leaving `value` alone) for text without digits and for
// a number beyond the int range.
bool TryParseLeadingInt(const char* text, int& value);
